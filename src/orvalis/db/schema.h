// The tables of the event database "results.abs" and of the runners database "runners.abs":
// every column in creation order with its logical type and text width, and the named
// indexes. The schema table drives table creation, the structure check on opening, the
// cutting of texts to their column widths and the generic row reading and writing.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class ColumnType { AutoInc, Int16, Int32, Int64, UInt16, Text, Bool, Date, Time, DateTime, Currency, Memo };

struct ColumnDef {
    std::string name;
    ColumnType type = ColumnType::Int32;
    int width = 0;          // characters, for Text columns
    bool required = false;  // NOT NULL
};

struct IndexDef {
    std::string name;                  // logical name, e.g. "idxNumber"
    std::vector<std::string> columns;  // empty for the primary index (the autoinc column)
    bool unique = false;
};

struct TableDef {
    std::string name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;

    // The column by name (case-insensitive); nullptr when the table has none.
    const ColumnDef* Find(std::string_view column) const;
};

// Table names.
inline constexpr std::string_view kEventTable = "Event";
inline constexpr std::string_view kClassTable = "Class";
inline constexpr std::string_view kClassDayTable = "ClassDay";
inline constexpr std::string_view kCourseTable = "Course";
inline constexpr std::string_view kRunnerTable = "Runner";
inline constexpr std::string_view kResultTable = "Result";
inline constexpr std::string_view kRunnerdbTable = "Runnerdb";

// File names of the two databases.
inline constexpr std::string_view kResultsFileName = "results.abs";
inline constexpr std::string_view kRunnersFileName = "runners.abs";

// Controls a course can hold, split entries of a result.
inline constexpr int kMaxControls = 105;
inline constexpr int kMaxSplits = 110;

// The six tables of "results.abs", in creation order.
const std::vector<TableDef>& ResultsDbTables();
// The table of "runners.abs".
const std::vector<TableDef>& RunnersDbTables();
// A table of either database by name (case-insensitive); throws DbError when unknown.
const TableDef& TableByName(std::string_view name);

// Storage declaration of a column type ("INTEGER", "TEXT").
std::string_view StorageType(ColumnType type);
// CREATE TABLE and CREATE INDEX statements of a table. Index names in the file are
// "<table>_<index>" because SQLite index names are global to the database file.
std::vector<std::string> CreateStatements(const TableDef& table);
// Identifier in double quotes (names come only from the schema table).
std::string Quoted(std::string_view identifier);
// Text cut to the width of a text column (characters); other columns unchanged.
std::string FitToColumn(const ColumnDef& column, std::string_view text);

}  // namespace orv
