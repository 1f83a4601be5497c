// The change log of the event database: a small table that triggers fill whenever a result
// row's start, total, status or class changes, whoever commits it (a data-server worker, a
// window, a command, the check-in desk, another program on the same file). A running data
// server reads it to tell its push clients and the result stream about changes made
// elsewhere. The triggers log only while a watcher is registered (a running data server), so
// an event prepared or drawn with no server running pays nothing for it.
#pragma once
#include <cstdint>
#include <vector>

#include "orvalis/db/database.h"

namespace orv {

// One logged change of a result row.
struct ResultChange {
    int64_t seq = 0;       // increasing, never reused
    int resultId = 0;
    int race = 0;          // eday of the row
    int number = 0;        // Result.number
    bool startChanged = false;
};

// Creates the tables "ResultChange" and "ChangeWatch" and the trigger on "Result" when missing
// (any program that opens the event does this, so the trigger lives in the file).
void EnsureChangeLog(Database& db);

// Registers a watcher for `seconds` from now: the triggers log while one is registered. Its id.
int64_t RegisterWatch(Database& db, int64_t seconds);
// Extends a watcher's registration to `seconds` from now; false when it is no longer there
// (it had run out and another watcher cleared it).
bool RenewWatch(Database& db, int64_t id, int64_t seconds);
// Ends a watcher's registration (and clears those that ran out).
void EndWatch(Database& db, int64_t id);

// The highest sequence number logged so far (0 when none).
int64_t LastChangeSeq(Database& db);

// The changes logged after `seq`, oldest first, at most `limit`.
std::vector<ResultChange> ChangesAfter(Database& db, int64_t seq, int limit);

// Removes the entries logged more than `seconds` ago.
void PruneChanges(Database& db, int64_t seconds);

}  // namespace orv
