// The column and index tables of both databases, and the SQL that creates them.
#include "orvalis/db/schema.h"

#include <strings.h>

#include "common/utf8.h"
#include "orvalis/db/db_error.h"

namespace orv {

namespace {

// Equal length plus case-insensitive compare, so table and column lookups ignore case but never
// match on a prefix.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Width 0 means FitToColumn leaves the text uncut; required adds NOT NULL in CreateStatements.
ColumnDef Col(std::string name, ColumnType type, int width = 0, bool required = false) {
    return ColumnDef{std::move(name), type, width, required};
}
ColumnDef Txt(std::string name, int width) { return Col(std::move(name), ColumnType::Text, width); }

using T = ColumnType;

// An index with no column list stands for the AutoInc key and yields no CREATE INDEX statement.
TableDef EventTable() {
    return {"Event",
            {Col("eday", T::AutoInc), Txt("name", 40), Txt("place", 30), Col("edate", T::Date), Col("etime", T::Time),
             Txt("coursemaster", 30), Col("maxtime", T::Time)},
            {{"idxDay", {}, true}}};
}

TableDef ClassTable() {
    return {"Class",
            {Col("id", T::AutoInc), Txt("name", 25), Txt("shortname", 10), Col("fryear", T::Int16),
             Col("toyear", T::Int16), Col("fee1", T::Currency), Col("fee2", T::Currency), Col("feedate1", T::Date),
             Col("feedate2", T::Date), Txt("rankingname", 10), Col("prizes", T::Int16), Txt("sex", 1)},
            {{"idxId", {}, true}}};
}

TableDef ClassDayTable() {
    return {"ClassDay",
            {Col("id", T::AutoInc), Col("eday", T::Int16), Col("class_id", T::Int32), Col("course_id", T::Int32),
             Col("starttime", T::Time), Col("ready", T::Bool), Txt("grp_order", 10), Col("interval", T::Int32),
             Col("DrawDate", T::DateTime)},
            {{"idxId", {}, true}, {"idxClass", {"class_id"}, false}}};
}

// The generated columns below must keep the exact order of the Course Visit in row_values.cpp,
// because values map to columns by position.
TableDef CourseTable() {
    TableDef t{"Course",
               {Col("id", T::AutoInc), Txt("name", 20), Col("km", T::Int64), Col("kp", T::Int16),
                Col("climb", T::Int32), Col("eday", T::Int16), Col("open", T::Bool), Col("marked", T::Bool),
                Col("coursenr", T::Int32), Txt("to_start_m", 6), Col("startnr", T::Int16)},
               {{"idxId", {}, true}, {"idxCourseNr", {"coursenr"}, true}}};
    for (int i = 1; i <= 65; ++i) t.columns.push_back(Col("c" + std::to_string(i), T::Int16));
    for (int i = 1; i <= 65; ++i) t.columns.push_back(Col("l" + std::to_string(i), T::Int32));
    t.columns.push_back(Txt("courseDescript", 25));
    for (int i = 1; i <= 65; ++i) t.columns.push_back(Txt("n" + std::to_string(i), 10));
    // From control 66 on, each control adds its leg, code and text together, unlike the three
    // separate blocks of 65 above.
    for (int i = 66; i <= kMaxControls; ++i) {
        t.columns.push_back(Col("l" + std::to_string(i), T::Int32));
        t.columns.push_back(Col("c" + std::to_string(i), T::Int16));
        t.columns.push_back(Txt("n" + std::to_string(i), 10));
    }
    // The finishing leg's name is fixed, not derived from kMaxControls.
    t.columns.push_back(Col("l106", T::Int32));
    return t;
}

TableDef RunnerTable() {
    return {"Runner",
            {Col("id", T::AutoInc),         Txt("firstname", 30),       Txt("lastname", 30),
             Col("codenr", T::Int32),       Txt("codestr", 10),         Txt("chipnr", 10),
             Col("birthday", T::Date),      Txt("class", 10),           Txt("club", 30),
             Txt("country", 3),             Txt("personalnr", 15),      Txt("address1", 25),
             Txt("address2", 25),           Txt("zip", 10),             Txt("postcountry", 20),
             Col("fee", T::Currency),       Col("entrydate", T::Date),  Col("feedate", T::Date),
             Col("chip_rent", T::Bool),     Col("group", T::Int16),     Txt("email", 60),
             Col("send_email", T::Bool),    Txt("sex", 1),              Txt("bankref", 20),
             Txt("phone", 20),              Txt("contact_phone", 20),   Txt("organization", 50),
             Txt("startdays", 15),          Col("resultlevel", T::UInt16), Col("ChipRentFee", T::Currency),
             Col("RunnerNote", T::Memo),    Col("number", T::Int32)},
            {{"idxId", {}, true}, {"idxNumber", {"number"}, false}, {"idxChip", {"chipnr"}, false}}};
}

// runner_id and eday are the only required columns, so only they get NOT NULL.
TableDef ResultTable() {
    TableDef t{"Result",
               {Col("id", T::AutoInc), Col("runner_id", T::Int32, 0, true), Col("number", T::Int32),
                Col("eday", T::Int16, 0, true), Col("chip_type", T::Int16), Txt("class", 10),
                Col("coursenr", T::Int32), Col("starttime", T::Int64), Col("finishtime", T::Int64),
                Col("time", T::Int64), Col("status", T::Int32), Col("oob", T::Bool), Col("points", T::Int32),
                Col("penalty", T::Int32), Col("totaltime", T::Int64), Col("place", T::Int32),
                Col("checktime", T::Int64), Col("datatime", T::DateTime)},
               {{"idxId", {}, true},
                {"idxResult", {"eday", "totaltime"}, false},
                {"idxRunner", {"runner_id", "eday"}, false},
                {"idxNumber", {"eday", "number"}, false}}};
    // For n = 3 this adds c_3_nr, c_3_time and c_3_status; the "c_<n>_time" names are what the
    // result display reads split numbers from.
    for (int n = 1; n <= kMaxSplits; ++n) {
        std::string p = "c_" + std::to_string(n) + "_";
        t.columns.push_back(Col(p + "nr", T::Int32));
        t.columns.push_back(Col(p + "time", T::Int64));
        t.columns.push_back(Col(p + "status", T::Int32));
    }
    return t;
}

TableDef RunnerdbTable() {
    return {"Runnerdb",
            {Col("id", T::AutoInc), Txt("firstname", 30), Txt("lastname", 30), Col("codenr", T::Int32),
             Txt("codestr", 10), Txt("chipnr", 10), Col("birthday", T::Date), Txt("class", 10), Txt("club", 30),
             Txt("country", 3), Txt("personalnr", 15), Txt("address1", 25), Txt("address2", 25), Txt("zip", 10),
             Txt("postcountry", 20), Col("group", T::Int16), Txt("email", 60), Col("send_email", T::Bool),
             Txt("sex", 1), Col("licencedate", T::Date), Txt("phone", 20), Txt("organization", 50)},
            {{"idxId", {}, true}, {"idxCodeNr", {"codenr"}, false}, {"idxCodeStr", {"codestr"}, false}}};
}

}  // namespace

// Linear, case-insensitive search; returns the first match, or nullptr if no column has that name.
const ColumnDef* TableDef::Find(std::string_view column) const {
    for (const ColumnDef& c : columns)
        if (SameName(c.name, column)) return &c;
    return nullptr;
}

// Built once on the first call; the returned reference stays valid for the rest of the program.
const std::vector<TableDef>& ResultsDbTables() {
    static const std::vector<TableDef> tables{EventTable(),  ClassTable(),  ClassDayTable(),
                                              CourseTable(), RunnerTable(), ResultTable()};
    return tables;
}

const std::vector<TableDef>& RunnersDbTables() {
    static const std::vector<TableDef> tables{RunnerdbTable()};
    return tables;
}

// Looks through the results database's tables first, then the runners database's; an unknown name
// throws DbError of kind Other instead of returning null.
const TableDef& TableByName(std::string_view name) {
    for (const TableDef& t : ResultsDbTables())
        if (SameName(t.name, name)) return t;
    for (const TableDef& t : RunnersDbTables())
        if (SameName(t.name, name)) return t;
    throw DbError(DbErrorKind::Other, "unknown table " + std::string(name));
}

// Dates and times are stored as text; every other type, bool and currency included, is stored as
// INTEGER. AutoInc is handled before this is reached.
std::string_view StorageType(ColumnType type) {
    switch (type) {
        case T::Text:
        case T::Date:
        case T::Time:
        case T::DateTime:
        case T::Memo:
            return "TEXT";
        default:
            return "INTEGER";
    }
}

// Doubles each embedded quote, so a"b becomes "a""b". Quoting is needed because column names such
// as "group" are SQL keywords.
std::string Quoted(std::string_view identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Returns the CREATE TABLE statement first, then one statement per index, in declaration order.
std::vector<std::string> CreateStatements(const TableDef& table) {
    std::string sql = "CREATE TABLE " + Quoted(table.name) + " (";
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& c = table.columns[i];
        if (i) sql += ", ";
        sql += Quoted(c.name);
        if (c.type == T::AutoInc) {
            sql += " INTEGER PRIMARY KEY AUTOINCREMENT";
        } else {
            sql += ' ';
            sql += StorageType(c.type);
            if (c.required) sql += " NOT NULL";
        }
    }
    sql += ")";
    std::vector<std::string> out{sql};
    for (const IndexDef& ix : table.indexes) {
        if (ix.columns.empty()) continue;  // the primary index is the autoinc column itself
        // The table-name prefix keeps index names distinct across tables: Runner and Result both
        // declare idxNumber, giving "Runner_idxNumber" and "Result_idxNumber".
        std::string s = std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " +
                        Quoted(table.name + "_" + ix.name) + " ON " + Quoted(table.name) + " (";
        for (size_t i = 0; i < ix.columns.size(); ++i) s += (i ? ", " : "") + Quoted(ix.columns[i]);
        out.push_back(s + ")");
    }
    return out;
}

// Only Text columns with a positive width are cut, with Utf8Left; Memo, date and other columns
// return the text unchanged.
std::string FitToColumn(const ColumnDef& column, std::string_view text) {
    if (column.type != T::Text || column.width <= 0) return std::string(text);
    return Utf8Left(text, static_cast<size_t>(column.width));
}

}  // namespace orv
