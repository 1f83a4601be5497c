// The secretariat's actions on journalled readouts: undo a readout (the result goes back to
// what it was before it), assign a refused readout to a runner (it is evaluated as if it had
// come in for him), and decide a conflict by taking the new readout or keeping the result.
// Each action runs in one transaction, is journalled itself and gives the notification to
// push when a result changed.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/clock.h"
#include "orvalis/server/server_settings.h"
#include "orvalis/server/server_store.h"

namespace orv {

// An action the journal does not allow (unknown entry, already undone, not the latest
// readout of its result, ...); the message says why, for the operator.
class CorrectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CorrectionResult {
    int64_t journalId = 0;     // the entry the action wrote
    std::string notification;  // "Z ..." when a result changed, else empty
    std::string summary;       // one line for the operator
};

class ReadoutDesk {
public:
    // `who` names the secretariat's side in the entries it writes ("Orvalis", "orvalis-cli").
    ReadoutDesk(ServerStore& store, const ServerSettings& settings, const Clock& clock, std::string who);

    // Reverts the result of an applying entry to the row it replaced. Only the newest readout
    // of a result that is not undone yet can be undone.
    CorrectionResult Undo(int64_t entryId);
    // Evaluates a refused readout for the runner with that number (race of the entry). The
    // runner must have a result row and no result from a readout.
    CorrectionResult Assign(int64_t entryId, int number);
    // Decides an open conflict for the new readout: it is evaluated as if the readout it
    // conflicted with had never come in, and saved.
    CorrectionResult TakeNew(int64_t conflictId);
    // Decides an open conflict for the result as it is.
    CorrectionResult KeepOld(int64_t conflictId);

private:
    JournalEntry Entry(int64_t id);
    JournalEntry OpenConflict(int64_t id);
    JournalEntry Own(const JournalEntry& of, JournalAction action) const;

    ServerStore& st_;
    ServerSettings settings_;
    const Clock& clock_;
    std::string who_;
};

}  // namespace orv
