// INSERT / UPDATE / DELETE / SELECT-by-key of whole rows for any table of the schema.
#include "orvalis/db/table_writer.h"

#include "orvalis/db/column_text.h"
#include "orvalis/db/db_error.h"

namespace orv {

namespace {

// Every text of a row passes the stored-text rule before anything is written.
void CheckTexts(const TableDef& table, const RowValues& values) {
    // values[i] belongs to columns[i]; Insert and Update check the count before calling this.
    for (size_t i = 0; i < values.size(); ++i)
        if (auto* t = std::get_if<std::string>(&values[i])) CheckColumnText(table, table.columns[i], *t);
}

// A key counts as unset when it is absent or the integer 0. A text key is never unset.
bool IsUnsetKey(const DbValue& v) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    auto* i = std::get_if<int64_t>(&v);
    return i && *i == 0;
}

}  // namespace

// Statements are cached by their SQL text. The bindings of the previous use are cleared, so any
// parameter not bound now is NULL.
Statement& TableWriter::Cached(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) it = cache_.emplace(sql, db_.Prepare(sql)).first;
    Statement& s = it->second;
    s.Reset(true);
    return s;
}

// Integers bind as int64 and texts are cut to the column width. Every other alternative binds
// NULL.
void TableWriter::BindValue(Statement& s, int index, const ColumnDef& col, const DbValue& v) {
    if (auto* i = std::get_if<int64_t>(&v)) {
        s.Bind(index, *i);
    } else if (auto* t = std::get_if<std::string>(&v)) {
        s.Bind(index, FitToColumn(col, *t));
    } else {
        s.BindNull(index);
    }
}

// The cache key separates the three shapes, e.g. "Runner/I", "Runner/Ik" and "Runner/U". Any kind
// other than 'I' builds an UPDATE that sets columns 1 onward and matches on column 0. For columns
// Id, Name and Club this gives UPDATE "T" SET "Name"=?, "Club"=? WHERE "Id"=?.
const std::string& TableWriter::SqlFor(const TableDef& table, char kind, bool skipKey) {
    const std::string key = table.name + '/' + kind + (skipKey ? "k" : "");
    auto it = sqlByTable_.find(key);
    if (it != sqlByTable_.end()) return it->second;
    std::string sql;
    if (kind == 'I') {
        sql = "INSERT INTO " + Quoted(table.name) + " (";
        std::string params;
        int n = 0;
        for (size_t i = skipKey ? 1 : 0; i < table.columns.size(); ++i) {
            sql += (n ? ", " : "") + Quoted(table.columns[i].name);
            params += n ? ", ?" : "?";
            ++n;
        }
        sql += ") VALUES (" + params + ")";
    } else {
        sql = "UPDATE " + Quoted(table.name) + " SET ";
        for (size_t i = 1; i < table.columns.size(); ++i)
            sql += (i > 1 ? ", " : "") + Quoted(table.columns[i].name) + "=?";
        sql += " WHERE " + Quoted(table.columns[0].name) + "=?";
    }
    return sqlByTable_.emplace(key, std::move(sql)).first->second;
}

int64_t TableWriter::Insert(const TableDef& table, const RowValues& values) {
    if (values.size() != table.columns.size())
        throw DbError(DbErrorKind::Other, "row of " + table.name + " has the wrong number of values");
    CheckTexts(table, values);
    // With an unset key the key column is left out of the INSERT, so the engine assigns it.
    // LastInsertId then returns the new key.
    const bool skipKey = IsUnsetKey(values[0]);
    const std::string& sql = SqlFor(table, 'I', skipKey);
    Statement& s = Cached(sql);
    int p = 1;
    // p counts parameters apart from i, so skipping the key shifts every binding down by one.
    for (size_t i = skipKey ? 1 : 0; i < table.columns.size(); ++i) BindValue(s, p++, table.columns[i], values[i]);
    s.Run();
    return db_.LastInsertId();
}

int TableWriter::Update(const TableDef& table, const RowValues& values) {
    if (values.size() != table.columns.size())
        throw DbError(DbErrorKind::Other, "row of " + table.name + " has the wrong number of values");
    CheckTexts(table, values);
    const std::string& sql = SqlFor(table, 'U', false);
    Statement& s = Cached(sql);
    int p = 1;
    for (size_t i = 1; i < table.columns.size(); ++i) BindValue(s, p++, table.columns[i], values[i]);
    // The key is bound last to match the WHERE placeholder that ends the UPDATE text.
    BindValue(s, p, table.columns[0], values[0]);
    s.Run();
    // Returns 0 when no row has that key.
    return db_.Changes();
}

int TableWriter::Delete(const TableDef& table, int64_t key) {
    Statement& s = Cached("DELETE FROM " + Quoted(table.name) + " WHERE " + Quoted(table.columns[0].name) + "=?");
    s.Bind(1, key);
    s.Run();
    return db_.Changes();
}

bool TableWriter::Read(const TableDef& table, int64_t key, RowValues& out) {
    Statement& s = Cached("SELECT * FROM " + Quoted(table.name) + " WHERE " + Quoted(table.columns[0].name) + "=?");
    s.Bind(1, key);
    // Only the first matching row is read. The reset leaves no statement active; the no-row path
    // needs none, because Cached resets the statement before its next use.
    if (!s.Step()) return false;
    out = ReadValues(s, table);
    s.Reset();
    return true;
}

}  // namespace orv
