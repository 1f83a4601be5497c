// One column equal to a text, as a number or as text.
#include "orvalis/prep/field_filter.h"

#include "orvalis/db/db_error.h"
#include "orvalis/prep/text_fields.h"

namespace orv {

namespace {

// Bool counts as an integer type here, so a boolean column is compared as a whole number.
bool IsInteger(const ColumnDef& c) {
    return c.type == ColumnType::AutoInc || c.type == ColumnType::Int16 || c.type == ColumnType::Int32 ||
           c.type == ColumnType::UInt16 || c.type == ColumnType::Int64 || c.type == ColumnType::Bool;
}

}  // namespace

const ColumnDef& FilterColumn(const TableDef& table, const std::string& field) {
    const ColumnDef* c = table.Find(field);
    // This throws before any query is built, so an unknown field name never reaches the SQL text.
    if (!c) throw DbError(DbErrorKind::Other, table.name + " has no field " + field);
    return *c;
}

Statement PrepareFieldFilter(Database& db, const std::string& select, const ColumnDef& column, const std::string& text,
                             const std::string& orderBy) {
    // Integer columns compare by value. Other columns use SQLite's NOCASE collation, which folds
    // only ASCII letters.
    const bool integer = IsInteger(column);
    Statement s = db.Prepare(select + " WHERE " + Quoted(column.name) + (integer ? " = ?1" : " = ?1 COLLATE NOCASE") +
                             " ORDER BY " + orderBy);
    // A text that is not a whole number binds 0, so filtering an integer column by "abc" matches
    // the rows that hold 0.
    if (integer) s.Bind(1, WholeNumber(text).value_or(0));
    else s.Bind(1, text);
    return s;
}

}  // namespace orv
