// A prepared SQLite statement (RAII). Values are always bound as parameters, by index (from 1)
// or by name (":name"); columns are read by index (from 0) or by name (case-insensitive).
// Storage forms: bool 0/1, date 'YYYY-MM-DD', time of day 'HH:MM:SS', date and time
// 'YYYY-MM-DD HH:MM:SS'; an empty date or time is NULL.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <memory>

#include "common/clock.h"
#include "orvalis/db/db_date.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orv {

class Database;

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&&) noexcept = default;

    Statement& Bind(int index, int value);
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, bool value);
    Statement& Bind(int index, std::string_view value);
    Statement& Bind(int index, const char* value) { return Bind(index, std::string_view(value)); }
    Statement& Bind(int index, const std::string& value) { return Bind(index, std::string_view(value)); }
    Statement& BindNull(int index);
    Statement& BindDate(int index, const std::optional<Date>& value);
    // Seconds after midnight; nullopt stores NULL.
    Statement& BindTime(int index, const std::optional<int>& seconds);
    Statement& BindDateTime(int index, const std::optional<LocalDateTime>& value);

    // The same by parameter name (with its prefix, e.g. ":id"). Throws DbError for an unknown name.
    int ParameterIndex(std::string_view name) const;
    template <class T>
    Statement& Bind(std::string_view name, const T& value) { return Bind(ParameterIndex(name), value); }
    Statement& BindNull(std::string_view name) { return BindNull(ParameterIndex(name)); }
    Statement& BindDate(std::string_view name, const std::optional<Date>& v) { return BindDate(ParameterIndex(name), v); }
    Statement& BindTime(std::string_view name, const std::optional<int>& v) { return BindTime(ParameterIndex(name), v); }
    Statement& BindDateTime(std::string_view name, const std::optional<LocalDateTime>& v) {
        return BindDateTime(ParameterIndex(name), v);
    }

    // Advances to the next row: true when a row is there, false when done. Throws DbError.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    // Resets the statement for another run (keeps the bindings unless clear is set).
    void Reset(bool clearBindings = false);

    int ColumnCount() const;
    std::string ColumnName(int index) const;
    // Index of a result column by name (case-insensitive); throws DbError when absent.
    int ColumnIndex(std::string_view name) const;
    bool IsNull(int index) const;
    int Int(int index) const;
    int64_t Int64(int index) const;
    // The column's value, or nullValue when it is NULL.
    int IntOr(int index, int nullValue) const;
    int64_t Int64Or(int index, int64_t nullValue) const;
    bool Bool(int index) const;
    std::string Text(int index) const;
    std::optional<Date> DateAt(int index) const;
    std::optional<int> TimeAt(int index) const;
    std::optional<LocalDateTime> DateTimeAt(int index) const;

    bool IsNull(std::string_view name) const { return IsNull(ColumnIndex(name)); }
    int Int(std::string_view name) const { return Int(ColumnIndex(name)); }
    int64_t Int64(std::string_view name) const { return Int64(ColumnIndex(name)); }
    bool Bool(std::string_view name) const { return Bool(ColumnIndex(name)); }
    std::string Text(std::string_view name) const { return Text(ColumnIndex(name)); }
    std::optional<Date> DateAt(std::string_view name) const { return DateAt(ColumnIndex(name)); }
    std::optional<int> TimeAt(std::string_view name) const { return TimeAt(ColumnIndex(name)); }
    std::optional<LocalDateTime> DateTimeAt(std::string_view name) const { return DateTimeAt(ColumnIndex(name)); }

    sqlite3_stmt* Handle() const { return stmt_.get(); }

private:
    void Check(int rc) const;
    struct Finalizer {
        void operator()(sqlite3_stmt* s) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
    sqlite3* db_ = nullptr;
    mutable std::unordered_map<std::string, int> columnsByName_;  // lower-case name -> index
};

}  // namespace orv
