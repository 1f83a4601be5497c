// A station's readout taken into the event: recognised against the readout journal before
// anything is evaluated, so a card read again, a resend after a crash or a replay from the
// station's memory or a backup file never undoes what the secretariat corrected, and a card
// read again with other punches never overwrites the result it has. Every readout leaves one
// journal entry, written in the same transaction as the result.
#pragma once
#include <cstdint>
#include <string>

#include "common/clock.h"
#include "orvalis/server/course_cache.h"
#include "orvalis/server/readout.h"
#include "orvalis/server/readout_evaluation.h"
#include "orvalis/server/readout_journal.h"
#include "orvalis/server/server_settings.h"
#include "orvalis/server/server_store.h"

namespace orv {

// The warning a station gets for a card read before with other data (sent as an error reply).
inline constexpr const char* kMsgOtherPunches = "Card read before with other punches \xE2\x80\x94 see the secretariat";
// Start of the note the reply to a card read again carries, followed by the earlier time.
inline constexpr const char* kAlreadyReadNote = "Already read at ";

// Where a readout came from, or who acted at the secretariat.
struct ReadoutSource {
    std::string station;
    std::string address;
};

// What evaluation and journal need besides the store.
struct IntakeContext {
    const ServerSettings& settings;
    const RaceContext& race;
    const CourseCache& courses;
    const Clock& clock;
};

struct IntakeResult {
    std::string reply;         // "S ..." or an error reply
    std::string notification;  // "Z ..." when the result changed, else empty
    std::string log;           // a line for the server log, else empty
    int64_t journalId = 0;
    JournalAction action = JournalAction::Refused;
};

// Start, finish and the punches of a readout: equal keys are the same readout.
std::string ReadoutDataKey(const Readout& r);

// A journal entry of a readout from `source`, received now, before anything is decided.
JournalEntry NewJournalEntry(const IntakeContext& ctx, const ReadoutSource& source, const std::string& card,
                             const std::string& raw);

// Takes a station's readout inside the caller's write transaction.
IntakeResult TakeReadout(ServerStore& st, const IntakeContext& ctx, const ReadoutSource& source, const Readout& readout,
                         const std::string& raw);

// Evaluates the readout for the runner's row and saves it, journalled as entry.action (Stored
// becomes Replaced when the row had a result already); a refusal is journalled as Refused.
IntakeResult ApplyReadout(ServerStore& st, const IntakeContext& ctx, JournalEntry entry, const Readout& readout,
                          const ServerRunner& runner, const ServerResult& result);

// The "S" reply for a result row as it is stored, with an optional note as the last field
// (a station that does not know the note takes it for one more leg length, which no ticket
// line uses).
std::string StoredReplyLine(ServerStore& st, const IntakeContext& ctx, const std::string& card,
                            const ServerRunner& runner, const ServerResult& result, const std::string& note);

}  // namespace orv
