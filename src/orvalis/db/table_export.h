// The database editor's data: rows read by any SQL query as texts (null kept apart), the
// read-only test of a query, and the export of chosen columns as .csv or .xlsx.
#pragma once
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "orvalis/db/database.h"

namespace orv {

struct TableCell {
    std::optional<std::string> text;  // nullopt for NULL
    bool number = false;               // stored as an integer or a float
};

struct TableData {
    std::vector<std::string> columns;
    std::vector<std::vector<TableCell>> rows;
    std::vector<long long> rowids;  // filled when the data came from ReadTable
};

// Runs any SQL text and gathers the rows. Throws DbError.
TableData RunQuery(Database& db, const std::string& sql);
// Every row of a table of the schema with its rowid (the name must be a schema table; it is
// never put into SQL text otherwise). Throws DbError for an unknown table.
TableData ReadTable(Database& db, const std::string& table);
// Sets one cell of a schema table's row. Throws DbError.
void UpdateCell(Database& db, const std::string& table, long long rowid, const std::string& column,
                const std::optional<std::string>& value);
// True when the SQL text only reads (the engine's own judgement of the prepared statement).
bool IsReadOnlySql(Database& db, const std::string& sql);

// "All" (or empty) = no limit (-1); a whole number >= 0 = that many; anything else nullopt.
std::optional<int> ParseExportLimit(const std::string& text);

struct ExportChoice {
    std::vector<int> columns;  // indexes into TableData::columns, in order
    int limit = -1;            // -1 = all rows
};

// Progress: called with the count after every 100 rows and once at the end.
using ExportProgress = std::function<void(int exported, bool done)>;

// Writes a ";"-separated file, header line first, texts in double quotes when they hold
// ";", quotes or line breaks. Returns the number of rows written.
int WriteCsv(const TableData& data, const ExportChoice& choice, std::ostream& out, const ExportProgress& progress = {});
// Writes a workbook with one sheet "AbsDb": bold header row, Arial 10, column width the
// widest text + 2 (at most 50), numbers as numbers and right aligned. Throws
// std::runtime_error when the file cannot be written. Returns the number of rows written.
int WriteXlsx(const TableData& data, const ExportChoice& choice, const std::string& path,
              const ExportProgress& progress = {});

}  // namespace orv
