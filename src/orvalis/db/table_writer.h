// Generic row writing for the schema's tables: INSERT and UPDATE statements built from the
// schema's column names only (never from outside text), every value bound as a parameter
// and every text cut to its column width. Prepared statements are kept for reuse.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "orvalis/db/database.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"

namespace orv {

class TableWriter {
public:
    explicit TableWriter(Database& db) : db_(db) {}

    // Inserts a row; an autoinc value of 0 lets the database assign it. Returns the row's id.
    int64_t Insert(const TableDef& table, const RowValues& values);
    // Updates every column of the row whose autoinc column holds values[0]'s key. Returns
    // the number of rows changed (0 when the row is gone).
    int Update(const TableDef& table, const RowValues& values);
    // Deletes the row with the given key; returns the number of rows deleted.
    int Delete(const TableDef& table, int64_t key);
    // Reads one row by key; false when it does not exist.
    bool Read(const TableDef& table, int64_t key, RowValues& out);

    // A cached prepared statement for fixed SQL text.
    Statement& Cached(const std::string& sql);

private:
    void BindValue(Statement& s, int index, const ColumnDef& col, const DbValue& v);
    // The INSERT / UPDATE text of a table, built once (key: table name plus a variant tag).
    const std::string& SqlFor(const TableDef& table, char kind, bool skipKey);
    Database& db_;
    std::map<std::string, Statement> cache_;
    std::map<std::string, std::string> sqlByTable_;
};

}  // namespace orv
