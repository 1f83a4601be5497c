// Prepared statements: parameter binding, stepping and typed column reading.
#include "orvalis/db/statement.h"

#include <sqlite3.h>

#include <cctype>

#include "orvalis/db/db_error.h"

namespace orv {

namespace {

// Each byte is passed to tolower as unsigned char, so bytes above 127 never reach it as negative
// values.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// unique_ptr calls this only for a non-null handle.
void Statement::Finalizer::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

// The handle is placed in stmt_ before the error check, so whatever prepare returned is finalized
// by stmt_ when the constructor throws. Only the first statement of the SQL text is prepared,
// because the tail pointer is not kept.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    stmt_.reset(raw);
    if (rc != SQLITE_OK) throw DbError(KindOfEngineCode(rc), sqlite3_errmsg(db), rc);
}

// Turns any result other than SQLITE_OK into a DbError that carries the connection's current
// message.
void Statement::Check(int rc) const {
    if (rc != SQLITE_OK) throw DbError(KindOfEngineCode(rc), sqlite3_errmsg(db_), rc);
}

Statement& Statement::Bind(int index, int value) {
    Check(sqlite3_bind_int(stmt_.get(), index, value));
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_.get(), index, value));
    return *this;
}

Statement& Statement::Bind(int index, bool value) { return Bind(index, value ? 1 : 0); }

Statement& Statement::Bind(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed string may be gone before Step
    // runs.
    Check(sqlite3_bind_text(stmt_.get(), index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::BindNull(int index) {
    Check(sqlite3_bind_null(stmt_.get(), index));
    return *this;
}

Statement& Statement::BindDate(int index, const std::optional<Date>& value) {
    // nullopt binds NULL, which is the stored form of an empty date.
    return value ? Bind(index, FormatDate(*value)) : BindNull(index);
}

Statement& Statement::BindTime(int index, const std::optional<int>& seconds) {
    return seconds ? Bind(index, FormatTimeOfDay(*seconds)) : BindNull(index);
}

Statement& Statement::BindDateTime(int index, const std::optional<LocalDateTime>& value) {
    return value ? Bind(index, FormatDateTime(*value)) : BindNull(index);
}

// sqlite3_bind_parameter_index needs a NUL-terminated name, hence the copy. The name must include
// its prefix: ":id" matches, "id" gives 0 and throws.
int Statement::ParameterIndex(std::string_view name) const {
    std::string n(name);
    int i = sqlite3_bind_parameter_index(stmt_.get(), n.c_str());
    if (i == 0) throw DbError(DbErrorKind::Other, "unknown statement parameter " + n);
    return i;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The statement must be reset before it can run again; keep the step's error code.
    sqlite3_reset(stmt_.get());
    throw DbError(KindOfEngineCode(rc), sqlite3_errmsg(db_), rc);
}

// Steps until SQLITE_DONE and discards any rows the statement returns.
void Statement::Run() {
    while (Step()) {
    }
}

// sqlite3_reset leaves the bindings in place. With clearBindings every parameter becomes NULL, so
// a value from an earlier run cannot leak into the next one.
void Statement::Reset(bool clearBindings) {
    sqlite3_reset(stmt_.get());
    if (clearBindings) sqlite3_clear_bindings(stmt_.get());
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_.get()); }

std::string Statement::ColumnName(int index) const {
    const char* n = sqlite3_column_name(stmt_.get(), index);
    return n ? n : "";
}

// The name map is built once, on the first lookup, from the result columns with lower-cased names.
// When two columns share a name, emplace keeps the lower index.
int Statement::ColumnIndex(std::string_view name) const {
    if (columnsByName_.empty()) {
        for (int i = 0, n = ColumnCount(); i < n; ++i) columnsByName_.emplace(Lower(ColumnName(i)), i);
    }
    auto it = columnsByName_.find(Lower(name));
    if (it == columnsByName_.end()) throw DbError(DbErrorKind::Other, "no column " + std::string(name));
    return it->second;
}

bool Statement::IsNull(int index) const { return sqlite3_column_type(stmt_.get(), index) == SQLITE_NULL; }

int Statement::Int(int index) const { return sqlite3_column_int(stmt_.get(), index); }

int64_t Statement::Int64(int index) const { return sqlite3_column_int64(stmt_.get(), index); }

// A NULL reads as 0, so only a 0 needs the second look.
int Statement::IntOr(int index, int nullValue) const {
    // With nullValue -1, a NULL gives -1 while a stored 0 still gives 0.
    const int v = Int(index);
    return v == 0 && IsNull(index) ? nullValue : v;
}

int64_t Statement::Int64Or(int index, int64_t nullValue) const {
    const int64_t v = Int64(index);
    return v == 0 && IsNull(index) ? nullValue : v;
}

// Any nonzero integer reads as true, not only 1.
bool Statement::Bool(int index) const { return sqlite3_column_int(stmt_.get(), index) != 0; }

std::string Statement::Text(int index) const {
    const unsigned char* t = sqlite3_column_text(stmt_.get(), index);
    // NULL yields an empty string here, the same as a stored ''. Use IsNull to tell the two apart.
    if (!t) return {};
    return std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), index)));
}

std::optional<Date> Statement::DateAt(int index) const {
    // NULL is answered before parsing, so ParseDate only ever sees stored text.
    if (IsNull(index)) return std::nullopt;
    return ParseDate(Text(index));
}

std::optional<int> Statement::TimeAt(int index) const {
    if (IsNull(index)) return std::nullopt;
    return ParseTimeOfDay(Text(index));
}

std::optional<LocalDateTime> Statement::DateTimeAt(int index) const {
    if (IsNull(index)) return std::nullopt;
    return ParseDateTime(Text(index));
}

}  // namespace orv
