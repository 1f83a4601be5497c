// The readout journal: every card readout the data server received (answered, refused or
// failed) and every secretariat action on one (undo, assignment of an unknown card, the
// decision on a conflict), appended to the event database's journal table inside the same
// transaction as the result it belongs to. Entries are never changed or deleted; what the
// journal says about a result row is read from the entries alone.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "orvalis/db/database.h"
#include "orvalis/db/statement.h"

namespace orv {

// What happened to a readout, as stored in the "action" column.
enum class JournalAction {
    Stored,    // evaluated and saved into a row that had no result yet
    Replaced,  // evaluated and saved over an earlier result (entered by hand or imported)
    Refused,   // answered with an error message (reason), nothing stored
    Failed,    // not answered normally (malformed readout, database busy, internal error)
    Reread,    // the same data as a readout already journalled: nothing changed
    Conflict,  // other data than the readout that made the result: nothing changed
    Undo,      // the result restored to what it was before the entry ref_id
    Assigned,  // the readout of entry ref_id evaluated for the runner the secretariat chose
    Taken,     // conflict ref_id decided for the new readout, which was evaluated and saved
    Kept,      // conflict ref_id decided for the result as it is
};

std::string_view ActionText(JournalAction a);
std::optional<JournalAction> ParseAction(std::string_view text);
// True for the actions that saved a readout into a result row.
bool ActionApplies(JournalAction a);

struct JournalEntry {
    int64_t id = 0;
    LocalDateTime received;
    int eday = 0;
    std::string station;  // the station's name, or who acted at the secretariat
    std::string address;  // the station's address and port; empty for secretariat actions
    std::string chipnr;
    std::string raw;      // the readout's fields as sent (after "s ")
    std::string dataKey;  // start, finish and punches, for recognising the same readout
    std::optional<int64_t> runnerId, resultId;
    int number = 0;  // the runner's number when the entry was written
    JournalAction action = JournalAction::Refused;
    std::string reason;  // the error message of a refusal or failure, or a note
    std::optional<int64_t> refId;
    std::string before;  // the result row before an applying entry (see ResultSnapshot)
};

struct JournalFilter {
    std::optional<int> race;
    std::optional<std::string> card;
    std::optional<int> number;
    std::optional<std::string> station;  // part of the station's name or address
    std::optional<LocalDateTime> since;  // received at or after
    bool openConflictsOnly = false;
    size_t limit = 0;  // 0: all
};

class ReadoutJournal {
public:
    explicit ReadoutJournal(Database& db);
    ~ReadoutJournal();
    ReadoutJournal(const ReadoutJournal&) = delete;
    ReadoutJournal& operator=(const ReadoutJournal&) = delete;

    // Appends an entry (its id is ignored) and returns the id it got.
    int64_t Append(const JournalEntry& e);
    std::optional<JournalEntry> Find(int64_t id);
    // The entry whose readout made the row's result: the newest applying entry of the row
    // that no undo has reverted.
    std::optional<JournalEntry> CurrentReadout(int64_t resultId);
    // The newest applying or conflict entry of the card in the race with the same data.
    std::optional<JournalEntry> SameData(int race, const std::string& chip, const std::string& dataKey);
    bool IsUndone(int64_t id);
    // A conflict the secretariat has decided (taken or kept).
    bool IsDecided(int64_t conflictId);
    // The refused readout has been assigned to a runner.
    bool IsAssigned(int64_t id);
    // The newest entry of the card in the race that came from a station.
    std::optional<JournalEntry> LastOfCard(int race, const std::string& chip);
    // Entries matching the filter, newest first.
    std::vector<JournalEntry> List(const JournalFilter& filter);

private:
    Statement& Cached(std::unique_ptr<Statement>& slot, const std::string& sql);
    std::optional<JournalEntry> First(Statement& st);

    Database& db_;
    std::unique_ptr<Statement> append_, current_, same_, undone_;
};

}  // namespace orv
