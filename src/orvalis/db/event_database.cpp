// Create-if-missing opening of "results.abs" and "runners.abs" with the structure check.
#include "orvalis/db/event_database.h"

#include <sqlite3.h>
#include <strings.h>

#include "orvalis/db/change_log.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/db_error.h"
#include "orvalis/db/journal_table.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"

namespace orv {

namespace {

// Names match case-insensitively, so a file whose table is spelled "event" counts as having Event,
// and its columns are then checked.
bool TableExists(Database& db, const std::string& name) {
    Statement s = db.Prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE");
    s.Bind(1, name);
    return s.Step();
}

// Compares the file's columns of a table with the schema: names in order (case-insensitive)
// and storage types. Returns an empty text when they agree.
std::string StructureDifference(Database& db, const TableDef& table) {
    // kCols["name"] and kCols["type"] give the result positions of those two columns, so the reads
    // below stay right if the list changes.
    static constexpr ColumnList kCols{"name", "type"};
    Statement s = db.Prepare("SELECT " + kCols.Sql() + " FROM pragma_table_info(?1)");
    s.Bind(1, table.name);
    size_t i = 0;
    while (s.Step()) {
        std::string name = s.Text(kCols["name"]), type = s.Text(kCols["type"]);
        // Columns are compared by position, and the first difference wins: an extra column in the
        // file, a different name at the same position, or a different declared type.
        if (i >= table.columns.size()) return "table " + table.name + " has an extra column " + name;
        const ColumnDef& c = table.columns[i];
        if (name.size() != c.name.size() || strcasecmp(name.c_str(), c.name.c_str()) != 0)
            return "table " + table.name + " column " + std::to_string(i + 1) + " is " + name + ", expected " + c.name;
        // The file's declared type must equal, ignoring case, the storage type the schema derives
        // from the column's type.
        if (strcasecmp(type.c_str(), std::string(StorageType(c.type)).c_str()) != 0)
            return "table " + table.name + " column " + c.name + " has type " + type;
        ++i;
    }
    // The loop ended with schema columns left over, so the file's table has fewer columns than the
    // schema.
    if (i < table.columns.size()) return "table " + table.name + " lacks column " + table.columns[i].name;
    return {};
}

// A file that cannot be opened or written is not a damaged one: say which it is, with the path.
[[noreturn]] void ThrowOpenError(const std::exception& e, const std::string& path) {
    // Exceptions that are not a DbError leave the code at 0 and so fall into the Corrupt branch.
    // The & 0xff turns an extended code into its primary code.
    int code = 0;
    if (auto* d = dynamic_cast<const DbError*>(&e)) code = d->EngineCode();
    switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            throw DbError(DbErrorKind::Other,
                          "Cannot open " + path +
                              " for writing: the file or its folder is read-only or cannot be opened (" + e.what() + ")",
                          code);
        default:
            throw DbError(DbErrorKind::Corrupt, std::string(kOpenErrorText) + e.what(), code);
    }
}

}  // namespace

std::string JoinPath(std::string_view dir, std::string_view file) {
    std::string p(dir);
    // Either slash counts as an existing separator, and an empty dir gives the bare file name;
    // JoinPath("ev", "results.abs") is "ev/results.abs".
    if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
    return p + std::string(file);
}

void EnsureTables(Database& db, const std::vector<TableDef>& tables) {
    for (const TableDef& t : tables) {
        // Each missing table gets its own transaction holding all its create statements. An
        // existing table with different columns stops the loop there, and tables earlier in the
        // list stay created.
        if (!TableExists(db, t.name)) {
            Transaction tx(db);
            for (const std::string& sql : CreateStatements(t)) db.Exec(sql);
            tx.Commit();
        } else if (std::string diff = StructureDifference(db, t); !diff.empty()) {
            throw DbError(DbErrorKind::Corrupt, diff);
        }
    }
}

Database OpenResultsDatabase(std::string_view eventDir, int races, DatabaseOptions options) {
    const std::string path = JoinPath(eventDir, kResultsFileName);
    try {
        // Creation is forced on whatever the caller passed.
        options.create = true;
        Database db(path, options);
        EnsureTables(db, ResultsDbTables());
        EnsureChangeLog(db);
        EnsureReadoutJournal(db);
        Statement count = db.Prepare("SELECT COUNT(*) FROM \"Event\"");
        count.Step();
        // Rows are added only to an empty Event table, so reopening keeps the existing races;
        // races <= 0 leaves it empty. One prepared insert is rebound and reset for every row
        // inside a single transaction.
        if (count.Int(0) == 0 && races > 0) {
            Transaction tx(db);
            Statement ins = db.Prepare("INSERT INTO \"Event\" (\"eday\") VALUES (?1)");
            for (int r = 1; r <= races; ++r) {
                ins.Bind(1, r);
                ins.Run();
                ins.Reset();
            }
            tx.Commit();
        }
        return db;
    } catch (const std::exception& e) {
        ThrowOpenError(e, path);
    }
}

Database OpenRunnersDatabase(std::string_view programDir, DatabaseOptions options) {
    const std::string path = JoinPath(programDir, kRunnersFileName);
    try {
        options.create = true;
        Database db(path, options);
        EnsureTables(db, RunnersDbTables());
        return db;
    } catch (const std::exception& e) {
        ThrowOpenError(e, path);
    }
}

Database ConnectResultsDatabase(std::string_view eventDir, DatabaseOptions options) {
    // Nothing is created or checked here, and constructor errors reach the caller without
    // ThrowOpenError's rewording.
    options.create = false;
    return Database(JoinPath(eventDir, kResultsFileName), options);
}

}  // namespace orv
