// Undo, assignment and conflict decisions over the readout journal.
#include "orvalis/server/readout_corrections.h"

#include "common/line_split.h"
#include "orvalis/db/transaction.h"
#include "orvalis/server/readout_intake.h"
#include "orvalis/server/result_snapshot.h"

namespace orv {
namespace {

std::string Id(int64_t id) { return std::to_string(id); }

// The race's zero time, maximum time and courses, as a connected station would have them.
struct RaceData {
    RaceContext race;
    CourseCache courses;
};

// Courses are moved out of the store's list entries into the cache, giving the same course data
// the intake code uses for a connected station.
RaceData LoadRace(ServerStore& st, int eday) {
    RaceData d;
    d.race = st.RaceContextOf(eday);
    std::vector<CourseEntry> entries;
    for (CourseListEntry& c : st.Courses(eday)) entries.push_back(std::move(c.entry));
    d.courses.Assign(std::move(entries));
    return d;
}

// A field split failure, missing fields and a ReadoutError all become one CorrectionError. The
// caller cannot tell which of these occurred.
Readout ReadoutOf(const JournalEntry& e) {
    std::vector<std::string> f;
    std::optional<Readout> r;
    try {
        if (SplitFields(e.raw, f)) r = ParseReadout(f);
    } catch (const ReadoutError&) {
    }
    if (!r) throw CorrectionError("Readout " + Id(e.id) + " holds no readable card data");
    return *r;
}

}  // namespace

ReadoutDesk::ReadoutDesk(ServerStore& store, const ServerSettings& settings, const Clock& clock, std::string who)
    : st_(store), settings_(settings), clock_(clock), who_(std::move(who)) {}

JournalEntry ReadoutDesk::Entry(int64_t id) {
    auto e = st_.Journal().Find(id);
    if (!e) throw CorrectionError("No readout " + Id(id) + " in the journal");
    return *e;
}

// Only an entry recorded as a Conflict that the journal does not report as decided can be taken or
// kept.
JournalEntry ReadoutDesk::OpenConflict(int64_t id) {
    JournalEntry e = Entry(id);
    if (e.action != JournalAction::Conflict) throw CorrectionError("Readout " + Id(id) + " is not a conflict");
    if (st_.Journal().IsDecided(id)) throw CorrectionError("Conflict " + Id(id) + " is decided already");
    return e;
}

// Builds the desk's own journal entry. It copies the card, runner, result and number of the entry
// it acts on, and links back through refId. The station is who_ and the time is now. raw, dataKey
// and before stay empty for the caller to fill.
JournalEntry ReadoutDesk::Own(const JournalEntry& of, JournalAction action) const {
    JournalEntry e;
    e.received = clock_.Now();
    e.eday = of.eday;
    e.station = who_;
    e.chipnr = of.chipnr;
    e.runnerId = of.runnerId;
    e.resultId = of.resultId;
    e.number = of.number;
    e.action = action;
    e.refId = of.id;
    return e;
}

// Each check throws before Commit is reached.
CorrectionResult ReadoutDesk::Undo(int64_t entryId) {
    Transaction tx(st_.Db());
    ReadoutJournal& journal = st_.Journal();
    const JournalEntry e = Entry(entryId);
    if (!ActionApplies(e.action) || !e.resultId)
        throw CorrectionError("Readout " + Id(entryId) + " did not change a result (" + std::string(ActionText(e.action)) + ")");
    if (journal.IsUndone(entryId)) throw CorrectionError("Readout " + Id(entryId) + " is undone already");
    const auto current = journal.CurrentReadout(*e.resultId);
    // Only the newest readout of a result can be undone, so undos run newest first. For example,
    // if readouts 5 and 9 both changed one result, undoing 5 is refused until 9 is undone.
    if (!current || current->id != entryId)
        throw CorrectionError("Readout " + Id(entryId) + " is not the newest readout of its result: undo readout " +
                              (current ? Id(current->id) : std::string("?")) + " first");
    const auto before = DecodeSnapshot(e.before);
    if (!before) throw CorrectionError("Readout " + Id(entryId) + " kept no result to go back to");
    const auto now = st_.Snapshot(*e.resultId);
    if (!now) throw CorrectionError("The result of readout " + Id(entryId) + " no longer exists");
    JournalEntry undo = Own(e, JournalAction::Undo);
    undo.dataKey = e.dataKey;
    // The undo entry keeps the state it replaces as its own before-snapshot.
    undo.before = EncodeSnapshot(*now);
    const Evaluation restored = EvaluationOf(*before);
    st_.SaveReadout(*e.resultId, restored);
    CorrectionResult out;
    out.journalId = journal.Append(undo);
    tx.Commit();
    // The notification is built only after the commit, from the restored evaluation.
    out.notification = ReadoutNotification(e.number, restored);
    out.summary = "Readout " + Id(entryId) + " of card " + e.chipnr + " undone (number " + std::to_string(e.number) + ")";
    return out;
}

CorrectionResult ReadoutDesk::Assign(int64_t entryId, int number) {
    Transaction tx(st_.Db());
    ReadoutJournal& journal = st_.Journal();
    const JournalEntry e = Entry(entryId);
    // Only a refused entry that kept its raw request can be assigned, because ReadoutOf needs that
    // text.
    if (e.action != JournalAction::Refused || e.raw.empty())
        throw CorrectionError("Readout " + Id(entryId) + " was not refused; only a refused readout can be assigned");
    if (journal.IsAssigned(entryId)) throw CorrectionError("Readout " + Id(entryId) + " is assigned already");
    const Readout readout = ReadoutOf(e);
    const auto runner = st_.RunnerByNumber(number);
    if (!runner) throw CorrectionError("No runner with number " + std::to_string(number));
    const auto result = st_.ResultByRunner(runner->id, e.eday);
    if (!result)
        throw CorrectionError("Runner " + std::to_string(number) + " has no result row in race " + std::to_string(e.eday));
    // A runner whose result already carries a readout is refused rather than overwritten.
    if (auto current = journal.CurrentReadout(result->id))
        throw CorrectionError("Runner " + std::to_string(number) + " has the result of readout " + Id(current->id) +
                              "; undo it first");
    const RaceData race = LoadRace(st_, e.eday);
    JournalEntry entry = Own(e, JournalAction::Assigned);
    entry.raw = e.raw;
    const IntakeResult r =
        ApplyReadout(st_, IntakeContext{settings_, race.race, race.courses, clock_}, entry, readout, *runner, *result);
    // A refusal from intake throws before the commit, so nothing is committed.
    if (r.action == JournalAction::Refused) throw CorrectionError("Readout " + Id(entryId) + " for number " +
                                                                  std::to_string(number) + ": " + r.reply);
    tx.Commit();
    CorrectionResult out{r.journalId, r.notification,
                         "Readout " + Id(entryId) + " of card " + e.chipnr + " assigned to number " + std::to_string(number)};
    return out;
}

CorrectionResult ReadoutDesk::TakeNew(int64_t conflictId) {
    Transaction tx(st_.Db());
    ReadoutJournal& journal = st_.Journal();
    const JournalEntry c = OpenConflict(conflictId);
    const Readout readout = ReadoutOf(c);
    const auto rows = st_.RowsOfCard(c.chipnr, c.eday);
    // The card must still lead to the same result the conflict was recorded against. The rows must
    // exist and both result ids must match.
    if (!rows || !rows->result || !c.resultId || rows->result->id != *c.resultId)
        throw CorrectionError("Card " + c.chipnr + " belongs to another result now; decide conflict " + Id(conflictId) +
                              " by keeping the result and assign the readout instead");
    // Evaluated as if the readout it conflicts with had never come in: from that readout's
    // start, finish and status before it.
    ServerResult base = *rows->result;
    // If the current readout has no decodable snapshot, the stored row is used as it stands.
    if (auto current = journal.CurrentReadout(base.id)) {
        if (auto before = DecodeSnapshot(current->before)) {
            base.starttime = before->start;
            base.finishtime = before->finish;
            base.status = before->status;
        }
    }
    const RaceData race = LoadRace(st_, c.eday);
    JournalEntry entry = Own(c, JournalAction::Taken);
    entry.raw = c.raw;
    const IntakeResult r =
        ApplyReadout(st_, IntakeContext{settings_, race.race, race.courses, clock_}, entry, readout, rows->runner, base);
    if (r.action == JournalAction::Refused)
        throw CorrectionError("The new readout of conflict " + Id(conflictId) + " is refused: " + r.reply);
    tx.Commit();
    return {r.journalId, r.notification, "Conflict " + Id(conflictId) + " of card " + c.chipnr + ": new readout taken"};
}

CorrectionResult ReadoutDesk::KeepOld(int64_t conflictId) {
    Transaction tx(st_.Db());
    const JournalEntry c = OpenConflict(conflictId);
    CorrectionResult out;
    // Only a Kept entry referring to the conflict is appended. The result row is not changed, and
    // the notification stays empty.
    out.journalId = st_.Journal().Append(Own(c, JournalAction::Kept));
    tx.Commit();
    out.summary = "Conflict " + Id(conflictId) + " of card " + c.chipnr + ": result kept";
    return out;
}

}  // namespace orv
