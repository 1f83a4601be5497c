// SQL text export: table creation from the schema, rows as INSERTs with SQL literals.
#include "orvalis/db/sql_export.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "common/replace_file.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

// The export order of the tables.
constexpr std::array<std::string_view, 6> kExportOrder = {kEventTable,  kClassTable,  kClassDayTable,
                                                          kCourseTable, kResultTable, kRunnerTable};

// Builds an SQL string literal by doubling each single quote, e.g. O'Neil becomes 'O''Neil'. No
// other character is escaped, so line breaks stay inside the quotes as they are.
std::string TextLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

// The literal form follows the storage class of the value in this row, not the schema's column
// type, so a text stored in an integer column is still written quoted.
std::string Literal(sqlite3_stmt* s, int col) {
    switch (sqlite3_column_type(s, col)) {
        case SQLITE_NULL: return "NULL";
        case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(s, col));
        case SQLITE_FLOAT: {
            char buf[64];
            // %.17g keeps enough significant digits for the written text to read back as the same
            // double.
            std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(s, col));
            return buf;
        }
        // Each byte becomes two upper-case hex digits, e.g. the bytes 0x0A 0xFF give X'0AFF', and
        // an empty blob gives X''.
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, col));
            const int n = sqlite3_column_bytes(s, col);
            static const char* hex = "0123456789ABCDEF";
            std::string out = "X'";
            for (int i = 0; i < n; ++i) {
                out += hex[bytes[i] >> 4];
                out += hex[bytes[i] & 15];
            }
            return out + "'";
        }
        // This branch handles text values. The byte count is taken after the text call, so it
        // measures the UTF-8 form just fetched, and bytes after an embedded NUL are kept.
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            return TextLiteral(std::string_view(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, col))));
        }
    }
}

// Both the SELECT and the INSERT column lists are built from the same schema columns in the same
// order, so each literal lands in the column it was read from.
void WriteTable(Database& db, const TableDef& table, std::ostream& out) {
    out << "-- Table " << table.name << "\n";
    for (const std::string& stmt : CreateStatements(table)) out << stmt << ";\n";
    std::string columns;
    for (const ColumnDef& c : table.columns) {
        if (!columns.empty()) columns += ", ";
        columns += Quoted(c.name);
    }
    // Ordering by rowid gives a fixed row order, so two exports of unchanged data are identical.
    Statement select = db.Prepare("SELECT " + columns + " FROM " + Quoted(table.name) + " ORDER BY rowid");
    const std::string head = "INSERT INTO " + Quoted(table.name) + " (" + columns + ") VALUES (";
    while (select.Step()) {
        out << head;
        for (int i = 0; i < select.ColumnCount(); ++i) {
            if (i) out << ", ";
            out << Literal(select.Handle(), i);
        }
        out << ");\n";
    }
    out << "\n";
}

}  // namespace

void WriteSqlExport(Database& db, std::ostream& out) {
    // A DbError on a later table stops the export, with the earlier tables already written to out.
    for (std::string_view name : kExportOrder) WriteTable(db, TableByName(name), out);
}

void ExportSqlFile(Database& db, const std::string& path) {
    ReplaceFile(path, [&](std::ostream& out) { WriteSqlExport(db, out); });
}

}  // namespace orv
