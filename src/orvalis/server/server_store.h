// The data-server worker's access to the event database: its own SQLite connection and the
// lookups and saves the protocol commands need. Every value is bound as a parameter; texts
// from a request never become SQL text.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "orvalis/db/database.h"
#include "orvalis/db/db_date.h"
#include "orvalis/db/statement.h"
#include "orvalis/server/course_cache.h"
#include "orvalis/server/readout_evaluation.h"
#include "orvalis/server/readout_journal.h"
#include "orvalis/server/result_snapshot.h"

namespace orv {

struct ServerRunner {
    int64_t id = 0;
    int number = 0;
    std::string chipnr, firstname, lastname, cls, club, sex, country;
    bool chipRent = false;
};

struct ServerResult {
    int64_t id = 0;
    int64_t runnerId = 0;
    int number = 0;
    int eday = 0;
    std::string cls;
    int coursenr = 0;
    int64_t starttime = -1, finishtime = -1, time = -1, totaltime = -1;
    int status = 9;
    bool oob = false;
    int penalty = 0;
};

struct RaceEventInfo {
    std::optional<Date> edate;
    std::string place, name;
    int zeroSeconds = 0;
    int maxTimeSeconds = 0;
};

// A course as the course list ("r") sends it.
struct CourseListEntry {
    int eday = 0;
    int64_t km = 0;
    CourseEntry entry;
};

// One line of the class list ("k"): texts, empty when the course is missing.
struct ClassListInfo {
    std::string shortname, courseId, km, kp, climb;
};

// A runner of a class with its result of the requested race ("c").
struct ClassResultInfo {
    ServerRunner runner;
    ServerResult result;
};

// The runner a readout's card belongs to, with its result row of the race when it has one.
struct CardRows {
    ServerRunner runner;
    std::optional<ServerResult> result;
};

// True when a card number fits Runner.chipnr whole.
bool FitsChipColumn(const std::string& chip);

class ServerStore {
public:
    // Opens its own connection on the event directory's database; a write waits up to
    // lockWaitMs for another connection's lock.
    ServerStore(std::string_view eventDir, const Clock& clock, int lockWaitMs = 30000);
    ~ServerStore();
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    Database& Db() { return db_; }

    std::optional<RaceEventInfo> EventOfRace(int race);
    // Zero time and maximum time of a race (0 when the race has no Event row).
    RaceContext RaceContextOf(int race);
    std::vector<CourseListEntry> Courses(int race);

    std::optional<ServerRunner> RunnerByChip(const std::string& chip);
    // The first runner with the card and its first result row of the race, in one query.
    std::optional<CardRows> RowsOfCard(const std::string& chip, int race);
    std::optional<ServerRunner> RunnerByNumber(int number);
    std::optional<ServerResult> ResultByRunner(int64_t runnerId, int race);
    std::optional<ServerResult> ResultByNumber(int race, int number);
    // The P reply's row: the result of (race, number) joined with its runner.
    std::optional<ClassResultInfo> RunnerResult(int race, int number);
    // Runners of a class in number order, each with its result of `race` found by number;
    // runners without such a result are left out.
    std::vector<ClassResultInfo> ClassResults(int race, const std::string& cls);
    std::vector<ClassListInfo> ClassList(int race);

    // The 110 split entries of a result row.
    std::vector<SplitValue> Splits(int64_t resultId);

    void SaveReadout(int64_t resultId, const Evaluation& ev);
    // The readout part of a result row; nullopt when the row does not exist.
    std::optional<ResultSnapshot> Snapshot(int64_t resultId);
    // The readout journal on this connection.
    ReadoutJournal& Journal();
    // The status is stored with every total, so the two always agree.
    void SavePenalty(int64_t resultId, int penalty, int64_t total, int status);
    void SaveStart(int64_t resultId, int64_t start);
    void SaveStartAndResult(int64_t resultId, int64_t start, int64_t time, int64_t total, int status);
    void SaveFinish(int64_t resultId, int64_t finish, int64_t time, int64_t total, int status);
    void SaveChip(int64_t runnerId, const std::string& chip);

private:
    Statement& Cached(std::unique_ptr<Statement>& slot, const char* sql);
    LocalDateTime Now() const { return clock_.Now(); }

    const Clock& clock_;
    Database db_;
    std::unique_ptr<Statement> runnerByChip_, rowsOfCard_, runnerByNumber_, resultByRunner_, resultByNumber_,
        saveReadout_, snapshot_;
    std::unique_ptr<ReadoutJournal> journal_;
};

}  // namespace orv
