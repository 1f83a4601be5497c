// Storing entries: the plan worked out before the write, then one short transaction through
// the record rules.
#include "orvalis/prep/entry_store.h"

#include <algorithm>

#include "common/text_case.h"
#include "orvalis/db/runner_staging.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/entry_classes.h"
#include "orvalis/prep/entry_plan.h"

namespace orv {

namespace {

bool UsableCodeStr(const std::string& s) { return !s.empty() && s != "0"; }
bool UsableChip(const std::string& s) { return !s.empty() && !EqualsNoCase(s, "RENT"); }

template <class T>
void Overlay(RunnerRow& out, const RunnerRow& entry, const RunnerRow& defaults, T RunnerRow::*field) {
    if (!(entry.*field == defaults.*field)) out.*field = entry.*field;
}

// Start time and course of the runner's result of the race (read inside the write, so a
// readout stored meanwhile is kept); a runner without a row of the race is left out.
void SetResultOfRace(TdmData& data, int runnerId, int race, std::optional<int64_t> starttime,
                     std::optional<int> coursenr) {
    auto result = data.FindResult(runnerId, race);
    if (!result) return;
    ResultRow after = *result;
    if (starttime) after.starttime = *starttime;
    if (coursenr) after.coursenr = *coursenr;
    data.UpdateResult(*result, after);
}

template <class F>
void Named(const std::string& where, F&& write) {
    try {
        write();
    } catch (const std::exception& ex) {
        throw ImportError("Error in " + where + ": " + ex.what());
    }
}

}  // namespace

RunnerMatcher::RunnerMatcher(const std::vector<RunnerRow>& existing) {
    for (size_t i = 0; i < existing.size(); ++i) Add(existing[i], static_cast<int>(i));
}

void RunnerMatcher::Add(const RunnerRow& r, int index) {
    if (r.codenr != 0) byCodeNr_.emplace(r.codenr, index);
    if (UsableCodeStr(r.codestr)) byCodeStr_.emplace(r.codestr, index);
    if (UsableChip(r.chipnr)) byChip_.emplace(r.chipnr, index);
}

int RunnerMatcher::Find(const RunnerRow& e) const {
    if (e.codenr != 0)
        if (auto it = byCodeNr_.find(e.codenr); it != byCodeNr_.end()) return it->second;
    if (UsableCodeStr(e.codestr))
        if (auto it = byCodeStr_.find(e.codestr); it != byCodeStr_.end()) return it->second;
    if (UsableChip(e.chipnr))
        if (auto it = byChip_.find(e.chipnr); it != byChip_.end()) return it->second;
    return -1;
}

RunnerRow MergeEntry(const RunnerRow& existing, const RunnerRow& entry, const RunnerRow& defaults) {
    RunnerRow out = existing;
    for (auto f : {&RunnerRow::firstname, &RunnerRow::lastname, &RunnerRow::codestr, &RunnerRow::chipnr,
                   &RunnerRow::class_, &RunnerRow::club, &RunnerRow::country, &RunnerRow::personalnr,
                   &RunnerRow::address1, &RunnerRow::address2, &RunnerRow::zip, &RunnerRow::postcountry,
                   &RunnerRow::email, &RunnerRow::sex, &RunnerRow::bankref, &RunnerRow::phone,
                   &RunnerRow::contact_phone, &RunnerRow::organization, &RunnerRow::startdays,
                   &RunnerRow::RunnerNote})
        Overlay(out, entry, defaults, f);
    for (auto f : {&RunnerRow::codenr, &RunnerRow::group, &RunnerRow::resultlevel, &RunnerRow::number})
        Overlay(out, entry, defaults, f);
    for (auto f : {&RunnerRow::fee, &RunnerRow::ChipRentFee}) Overlay(out, entry, defaults, f);
    for (auto f : {&RunnerRow::birthday, &RunnerRow::entrydate, &RunnerRow::feedate}) Overlay(out, entry, defaults, f);
    for (auto f : {&RunnerRow::chip_rent, &RunnerRow::send_email}) Overlay(out, entry, defaults, f);
    return out;
}

void StoreEntryPlan(TdmData& data, const EntryPlan& plan) {
    const int race = data.CurrentRace();
    // The new runners are written ahead into the connection's temporary database, which takes
    // no lock on the event; inside the write they are saved with one statement per table.
    RunnerStaging staged(data.ResultsDb());
    for (const PlannedAdd& a : plan.adds)
        Named(a.where, [&] { staged.Add(a.runner, a.result.starttime, a.result.coursenr); });
    Transaction tx(data.ResultsDb(), true);  // all or nothing: no savepoint per record
    for (const PlannedStartTime& s : plan.startTimes)
        Named(s.where, [&] { SetResultOfRace(data, s.runnerId, race, s.starttime, s.coursenr); });
    EntryClasses::Create(data, plan.newClasses);
    staged.Store(data.Races(), race, data.TimeSource().Now());
    for (const PlannedChange& c : plan.changes) {
        Named(c.where, [&] {
            if (!(ValuesOf(c.after) == ValuesOf(c.before))) data.UpdateRunner(c.before, c.after);
            if (c.result.Any()) SetResultOfRace(data, c.before.id, race, c.result.starttime, c.result.coursenr);
        });
    }
    tx.Commit();
}

ImportReport StoreEntries(TdmData& data, const EntryFile& file, const ImportOptions& options) {
    // Everything is worked out and checked from the event as read, without the write lock;
    // the lock is held for the writes alone. A runner changed in between refuses the update
    // (the record rules compare the stored row), and the import can run again.
    EntryPlan plan = PlanEntries(data, file, options);
    if (!options.test) StoreEntryPlan(data, plan);
    return std::move(plan.report);
}

std::string CreatedClassesText(const ImportReport& report) {
    const size_t n = report.classesCreated.size();
    if (n == 0) return {};
    std::string text = "created " + std::to_string(n) + (n == 1 ? " class: " : " classes: ");
    for (size_t i = 0; i < n; ++i) text += (i > 0 ? ", " : "") + report.classesCreated[i];
    return text;
}

std::string SkippedLinesText(const ImportReport& report) {
    const size_t n = std::max(report.skipped.size(), report.skippedCount);
    if (n == 0) return {};
    constexpr size_t kNamed = kSkippedNamed;
    std::string text = "skipped " + std::to_string(n) + (n == 1 ? " line (" : " lines (") + report.skipRule + "): ";
    for (size_t i = 0; i < std::min(report.skipped.size(), kNamed); ++i) {
        if (i > 0) text += ", ";
        text += report.skipped[i];
    }
    if (n > kNamed) text += ", ...";
    return text;
}

}  // namespace orv
