// Check-list queries, refused unless read-only and single.
#include "orvalis/prep/check_list.h"

#include <sqlite3.h>

#include <memory>

#include "orvalis/db/db_error.h"
#include "orvalis/db/statement.h"
#include "orvalis/prep/list_file.h"

namespace orv {

namespace {

// Only reading is authorised while a check query is prepared: no writes, no ATTACH, no
// PRAGMA, no transaction control.
int ReadOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
    }
}

// Installs the authorizer for the life of the guard.
class ReadOnlyGuard {
public:
    // The authorizer is consulted while a statement is prepared, so the guard only needs to live
    // around sqlite3_prepare_v2. The destructor removes it again, so statements the program
    // prepares later are not limited.
    explicit ReadOnlyGuard(sqlite3* db) : db_(db) { sqlite3_set_authorizer(db_, ReadOnlyAuthorizer, nullptr); }
    ~ReadOnlyGuard() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
    ReadOnlyGuard(const ReadOnlyGuard&) = delete;
    ReadOnlyGuard& operator=(const ReadOnlyGuard&) = delete;

private:
    sqlite3* db_;
};

// Stops a query that runs away (a recursive query without end): about a few seconds of work.
class StepBudget {
public:
    // SQLite calls Tick every 10000 virtual machine instructions. Tick stops the query after 50000
    // calls, which is about 500 million instructions.
    explicit StepBudget(sqlite3* db) : db_(db) { sqlite3_progress_handler(db_, 10000, &StepBudget::Tick, this); }
    ~StepBudget() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }
    StepBudget(const StepBudget&) = delete;
    StepBudget& operator=(const StepBudget&) = delete;

private:
    // A nonzero return makes SQLite interrupt the running statement, so the next sqlite3_step
    // returns an error instead of SQLITE_ROW.
    static int Tick(void* self) { return ++static_cast<StepBudget*>(self)->ticks_ > 50000 ? 1 : 0; }
    sqlite3* db_;
    int ticks_ = 0;
};

}  // namespace

std::vector<CheckQuery> LoadCheckList(const std::string& path) {
    ListFile f;
    try {
        // Any runtime_error from reading the file becomes CheckListError "No file " + path.
        f = LoadListFile(path);
    } catch (const std::runtime_error&) {
        throw CheckListError("No file " + path);
    }
    std::vector<CheckQuery> out;
    for (const std::string& line : f.lines) {
        const size_t bar = line.find('|');
        // Lines without a "|" are skipped silently. The split is at the first bar, so the query
        // text may itself hold "|".
        if (bar == std::string::npos) continue;
        out.push_back({line.substr(0, bar), line.substr(bar + 1)});
    }
    return out;
}

std::vector<std::string> RunCheckQueries(Database& db, const std::vector<CheckQuery>& queries) {
    std::vector<std::string> out;
    for (const CheckQuery& q : queries) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        int rc = 0;
        {
            // The block ends the guard before the statement is stepped.
            ReadOnlyGuard guard(db.Handle());
            rc = sqlite3_prepare_v2(db.Handle(), q.sql.c_str(), static_cast<int>(q.sql.size()), &raw, &tail);
        }
        // The statement is owned from here, so it is finalized on every throw below.
        // sqlite3_finalize is a no-op for a null statement.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
        if (rc == SQLITE_AUTH) throw CheckListError(q.title + ": the query would change data and is refused");
        if (rc != SQLITE_OK) throw CheckListError(q.title + ": " + sqlite3_errmsg(db.Handle()));
        // Text of only comments or blanks prepares with SQLITE_OK but gives no statement.
        if (!stmt) continue;  // only a comment or blanks
        const std::string rest(tail ? tail : "");
        // tail points just past the first statement. Anything there other than blanks and
        // semicolons is a second statement: "SELECT 1; SELECT 2" is refused, while "SELECT 1;;"
        // runs.
        if (rest.find_first_not_of(" \t\r\n;") != std::string::npos)
            throw CheckListError(q.title + ": only one query per line is allowed");
        // This check is independent of the authorizer: a statement that prepared may still be
        // refused here.
        if (!sqlite3_stmt_readonly(stmt.get()))
            throw CheckListError(q.title + ": the query would change data and is refused");
        bool first = true;
        // A new budget is made per query, so each query gets the full count of ticks.
        StepBudget budget(db.Handle());
        for (;;) {
            const int step = sqlite3_step(stmt.get());
            if (step == SQLITE_DONE) break;
            // Any error, including the interrupt from StepBudget, throws. The lines collected so
            // far are not returned.
            if (step != SQLITE_ROW) throw CheckListError(q.title + ": " + sqlite3_errmsg(db.Handle()));
            // The title line is written only on the first row, so a query that returns no rows
            // adds nothing to the report.
            if (first) out.push_back("*** " + q.title + " ***");
            first = false;
            std::string line;
            for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
                // A NULL field gives empty text, so NULL and '' print alike. The last field also
                // ends with ";".
                const unsigned char* t = sqlite3_column_text(stmt.get(), c);
                line += t ? reinterpret_cast<const char*>(t) : "";
                line += ";";
            }
            out.push_back(line);
        }
    }
    return out;
}

}  // namespace orv
