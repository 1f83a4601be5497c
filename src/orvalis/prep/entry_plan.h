// What an entry import writes, worked out from the file and the event as read, before any
// write lock: the classes to create, the runners to add (class codes resolved, every text
// checked against its column), the runners to change (the row as read and as it will be),
// the current race's result values the file gives, the start times of runners already
// entered, and the report. Storing the plan (entry_store) is then one short write; a trial
// run is the plan alone and takes no lock at all.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/entry_store.h"

namespace orv {

// Start time and course of the current race an entry gives for its runner.
struct ResultValues {
    std::optional<int64_t> starttime;
    std::optional<int> coursenr;
    bool Any() const { return starttime || coursenr; }
    // Later values win over earlier ones, field by field.
    void Lay(const ResultValues& later);
};

struct PlannedAdd {
    RunnerRow runner;  // id 0: the database assigns it
    ResultValues result;
    std::string where;  // the first entry that gave the runner
};

struct PlannedChange {
    RunnerRow before;  // as read
    RunnerRow after;   // as it will be stored (equal to before when only result values change)
    ResultValues result;
    std::string where;
};

struct PlannedStartTime {
    int runnerId = 0;
    int64_t starttime = 0;  // the stored value (local clock times already made race times)
    std::optional<int> coursenr;
    std::string where;
};

struct EntryPlan {
    std::vector<ClassRow> newClasses;
    std::vector<PlannedAdd> adds;          // in file order
    std::vector<PlannedChange> changes;    // one per runner already entered, in file order
    std::vector<PlannedStartTime> startTimes;
    ImportReport report;
};

// Reads what the plan needs from the event (runners only for updates and start times,
// classes, the zero time for local start times) and works the plan out. Throws ImportError
// naming the entry whose text a column cannot take, or DbError.
EntryPlan PlanEntries(TdmData& data, const EntryFile& file, const ImportOptions& options);

}  // namespace orv
