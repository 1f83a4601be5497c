// Many new runners saved at once (an entry import's thousands): they are first written into a
// table of the connection's temporary database, which takes no lock on the event file, and
// then saved into the event with one INSERT ... SELECT for the runners and one for their result
// rows while the caller holds the write lock. The rows are those InsertRunner would write
// (texts checked and cut to their columns, one result row per race with the course of the
// runner's class); a result of the current race may start with a start time and course.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "orvalis/db/database.h"
#include "orvalis/db/rows.h"
#include "orvalis/db/statement.h"

namespace orv {

class RunnerStaging {
public:
    // Creates the staging table (empty) in the connection's temporary database.
    explicit RunnerStaging(Database& db);
    // Drops the staging table.
    ~RunnerStaging();
    RunnerStaging(const RunnerStaging&) = delete;
    RunnerStaging& operator=(const RunnerStaging&) = delete;

    // Stages a runner (its id is ignored) with the start time and course of its result in
    // the current race, when given. Throws DbError naming the column of a text no column takes.
    void Add(const RunnerRow& r, std::optional<int64_t> starttime = {}, std::optional<int> coursenr = {});
    int64_t Count() const { return count_; }

    // Inside the caller's write transaction: saves the staged runners in the order they were
    // staged, with their result rows of races 1..races (datatime `now`), and returns the id
    // of the first; the others have the ids that follow. Throws DbError.
    int64_t Store(int races, int currentRace, const LocalDateTime& now);

private:
    Database& db_;
    Statement insert_;
    int64_t count_ = 0;
};

}  // namespace orv
