// Stores what an entry file gave, through the data module's record rules, in one transaction:
// new runners (with the result values of the current race some files carry), changed runners
// when the update choice matches runners already in the event, or start times of runners
// already entered. The classes the entries name are matched to the event's classes by code or
// name; those the event lacks are created. All of it is worked out and checked first
// (entry_plan), so the write lock is held only while the rows are written. An error stores
// nothing. A trial run only works it out, and lists what would be added, changed and left
// alone.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/entry_file.h"

namespace orv {

struct ImportReport {
    int count = 0;  // records the file gave
    int added = 0, changed = 0, unchanged = 0;
    int startTimes = 0;  // results that got a start time
    std::vector<std::string> lines;  // "added: ...", "changed: ...", "unchanged: ..." in file order
    std::vector<std::string> skipped;  // as EntryFile::skipped
    size_t skippedCount = 0;           // all skipped lines (at least skipped.size())
    std::string skipRule;
    std::vector<std::string> classesCreated;  // codes of the classes the entries named and the event lacked
};

// "created 2 classes: M21, W21", or empty when none was created.
std::string CreatedClassesText(const ImportReport& report);

// "skipped 2 lines (fewer than 3 fields): line 3, line 7" (the first ten lines named), or
// empty when no line was skipped.
std::string SkippedLinesText(const ImportReport& report);

// Stores the file's records. Throws ImportError (naming the line or element) or DbError.
ImportReport StoreEntries(TdmData& data, const EntryFile& file, const ImportOptions& options);

struct EntryPlan;
// The write alone: stores a plan in one transaction, the only time the import holds the
// event's write lock. Throws ImportError (naming the entry) or DbError.
void StoreEntryPlan(TdmData& data, const EntryPlan& plan);

// The runner of the event that an entry matches for an update: by codenr (when not 0), else
// by codestr (when not empty or "0"), else by chip number (when not empty or "RENT").
// Returns the index into `existing`, or -1.
class RunnerMatcher {
public:
    explicit RunnerMatcher(const std::vector<RunnerRow>& existing);
    int Find(const RunnerRow& entry) const;
    void Add(const RunnerRow& r, int index);

private:
    std::unordered_map<int, int> byCodeNr_;
    std::unordered_map<std::string, int> byCodeStr_, byChip_;
};

// The existing runner with the entry's fields laid over it: every field the entry fills
// (a value other than the new-runner default it started from) replaces the stored one; the
// id stays.
RunnerRow MergeEntry(const RunnerRow& existing, const RunnerRow& entry, const RunnerRow& defaults);

}  // namespace orv
