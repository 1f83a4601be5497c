// The change log of the event database: a small table that triggers fill whenever a result
// row's start, total or status changes, whoever commits it (a data-server worker, a window, a
// command, the check-in desk, another program on the same file). A running data server reads
// it to tell its push clients and the result stream about changes made elsewhere.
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

// Creates the table "ResultChange" and its triggers on "Result" when missing (any program
// that opens the event does this, so the triggers live in the file).
void EnsureChangeLog(Database& db);

// The highest sequence number logged so far (0 when none).
int64_t LastChangeSeq(Database& db);

// The changes logged after `seq`, oldest first, at most `limit`.
std::vector<ResultChange> ChangesAfter(Database& db, int64_t seq, int limit);

// Removes the entries logged more than `seconds` ago.
void PruneChanges(Database& db, int64_t seconds);

}  // namespace orv
