// Storing entries: one transaction, record rules for every row, trial runs rolled back.
#include "orvalis/prep/entry_store.h"

#include <algorithm>

#include "common/text_case.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/entry_classes.h"

namespace orv {

namespace {

bool UsableCodeStr(const std::string& s) { return !s.empty() && s != "0"; }
bool UsableChip(const std::string& s) { return !s.empty() && !EqualsNoCase(s, "RENT"); }

std::string Describe(const RunnerRow& r) {
    std::string s = r.firstname + " " + r.lastname;
    if (!r.class_.empty()) s += ", " + r.class_;
    if (r.codenr != 0) s += ", code " + std::to_string(r.codenr);
    if (!r.chipnr.empty()) s += ", chip " + r.chipnr;
    return s;
}

template <class T>
void Overlay(RunnerRow& out, const RunnerRow& entry, const RunnerRow& defaults, T RunnerRow::*field) {
    if (!(entry.*field == defaults.*field)) out.*field = entry.*field;
}

// The runner ids by the key the number field chooses.
std::unordered_map<int, int> RunnerIdsByKey(const std::vector<RunnerRow>& runners, NumberField field) {
    std::unordered_map<int, int> idByKey;
    for (const RunnerRow& r : runners) {
        const int key = field == NumberField::Number ? r.number : field == NumberField::CodeNr ? r.codenr : r.id;
        idByKey.emplace(key, r.id);
    }
    return idByKey;
}

void StoreStartTimes(TdmData& data, const EntryFile& file, const ImportOptions& options,
                     const std::unordered_map<int, int>& idByKey, ImportReport& report) {
    const int race = data.CurrentRace();
    const int64_t offset = options.localTime ? data.ZeroTime(race, true) : 0;
    for (const StartTimeRecord& s : file.startTimes) {
        const auto it = idByKey.find(s.key);
        if (it == idByKey.end()) continue;
        auto result = data.FindResult(it->second, race);
        if (!result) continue;
        ResultRow after = *result;
        after.starttime = s.clockTime - offset;
        if (s.coursenr) after.coursenr = *s.coursenr;
        data.UpdateResult(*result, after);
        ++report.startTimes;
    }
}

void SetResultOfRace(TdmData& data, const EntryRecord& e, int runnerId) {
    if (!e.starttime && !e.coursenr) return;
    auto result = data.FindResult(runnerId, data.CurrentRace());
    if (!result) return;
    ResultRow after = *result;
    if (e.starttime) after.starttime = *e.starttime;
    if (e.coursenr) after.coursenr = *e.coursenr;
    data.UpdateResult(*result, after);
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

ImportReport StoreEntries(TdmData& data, const EntryFile& file, const ImportOptions& options) {
    ImportReport report;
    report.count = file.count;
    // What the writes need from the event is read before the write lock is taken, so the lock
    // is held for the writes alone. A runner changed in between refuses the update (the
    // record rules compare the stored row), and the import can run again.
    std::vector<RunnerRow> existing;
    if (options.update || !file.startTimes.empty()) existing = data.ReadRunners();
    const auto idByKey = file.startTimes.empty() ? std::unordered_map<int, int>{}
                                                 : RunnerIdsByKey(existing, options.numberField);
    if (!options.update) existing.clear();
    RunnerMatcher matcher(existing);
    const RunnerRow defaults = data.NewRunner();
    data.CancelRunnerInsert();
    Transaction tx(data.ResultsDb(), true);  // all or nothing: no savepoint per record
    if (!file.startTimes.empty()) StoreStartTimes(data, file, options, idByKey, report);
    EntryClasses classes(data);
    for (const EntryRecord& e : file.runners) {
        try {
            RunnerRow entry = e.runner;
            entry.class_ = classes.Resolve(entry.class_);
            const int found = options.update ? matcher.Find(entry) : -1;
            if (found >= 0) {
                RunnerRow& before = existing[static_cast<size_t>(found)];
                const RunnerRow after = MergeEntry(before, entry, defaults);
                if (ValuesOf(after) == ValuesOf(before)) {
                    ++report.unchanged;
                    report.lines.push_back("unchanged: " + Describe(before));
                } else {
                    data.UpdateRunner(before, after);
                    ++report.changed;
                    report.lines.push_back("changed: " + Describe(after));
                    before = after;
                }
                SetResultOfRace(data, e, before.id);
                continue;
            }
            RunnerRow r = entry;
            data.InsertRunner(r);
            SetResultOfRace(data, e, r.id);
            ++report.added;
            report.lines.push_back("added: " + Describe(r));
            if (options.update) {
                existing.push_back(r);
                matcher.Add(r, static_cast<int>(existing.size() - 1));
            }
        } catch (const ImportError&) {
            throw;
        } catch (const std::exception& ex) {
            throw ImportError("Error in " + e.where + ": " + ex.what());
        }
    }
    report.classesCreated = classes.Created();
    if (!options.test) tx.Commit();
    return report;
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
