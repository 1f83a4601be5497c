// Working out an entry import without writing: matching, merging, class codes, text checks.
#include "orvalis/prep/entry_plan.h"

#include <unordered_map>
#include <unordered_set>

#include "orvalis/db/column_text.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/statement.h"
#include "orvalis/prep/entry_classes.h"

namespace orv {

namespace {

std::string Describe(const RunnerRow& r) {
    std::string s = r.firstname + " " + r.lastname;
    if (!r.class_.empty()) s += ", " + r.class_;
    if (r.codenr != 0) s += ", code " + std::to_string(r.codenr);
    if (!r.chipnr.empty()) s += ", chip " + r.chipnr;
    return s;
}

// Every text of the runner as the record rules would check it when it is saved.
void CheckTexts(const RunnerRow& r) {
    const TableDef& t = TableByName(kRunnerTable);
    const RowValues values = ValuesOf(r);
    for (size_t i = 0; i < values.size(); ++i)
        if (const auto* text = std::get_if<std::string>(&values[i])) CheckColumnText(t, t.columns[i], *text);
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

// The runners that have a result row in the race.
std::unordered_set<int> RunnersWithResult(TdmData& data, int race) {
    Statement s = data.ResultsDb().Prepare("SELECT DISTINCT \"runner_id\" FROM \"Result\" WHERE \"eday\"=?1");
    s.Bind(1, race);
    std::unordered_set<int> ids;
    while (s.Step()) ids.insert(s.Int(0));
    return ids;
}

void PlanStartTimes(TdmData& data, const EntryFile& file, const ImportOptions& options,
                    const std::vector<RunnerRow>& runners, EntryPlan& plan) {
    const std::unordered_map<int, int> idByKey = RunnerIdsByKey(runners, options.numberField);
    const int race = data.CurrentRace();
    const std::unordered_set<int> withResult = RunnersWithResult(data, race);
    const int64_t offset = options.localTime ? data.ZeroTime(race, true) : 0;
    for (const StartTimeRecord& s : file.startTimes) {
        const auto it = idByKey.find(s.key);
        if (it == idByKey.end() || withResult.count(it->second) == 0) continue;
        plan.startTimes.push_back({it->second, s.clockTime - offset, s.coursenr, s.where});
    }
    plan.report.startTimes = static_cast<int>(plan.startTimes.size());
}

// Where a runner the file matches stands in the plan: a runner already entered (its change)
// or one the file adds.
struct Matched {
    bool added = false;
    size_t index = 0;
};

class Planner {
public:
    Planner(TdmData& data, const ImportOptions& options, std::vector<RunnerRow> existing, EntryPlan& plan)
        : options_(options), existing_(std::move(existing)), matcher_(existing_), classes_(data), plan_(plan) {
        defaults_ = data.NewRunner();
        data.CancelRunnerInsert();
        for (size_t i = 0; i < existing_.size(); ++i) slots_.push_back({false, i});
        changeOf_.assign(existing_.size(), -1);
    }

    void Take(const EntryRecord& e) {
        RunnerRow entry = e.runner;
        entry.class_ = classes_.Resolve(entry.class_);
        const ResultValues values{e.starttime, e.coursenr};
        const int found = options_.update ? matcher_.Find(entry) : -1;
        if (found < 0) {
            Add(e, entry, values);
            return;
        }
        const Matched& m = slots_[static_cast<size_t>(found)];
        RunnerRow& before = m.added ? plan_.adds[m.index].runner : Change(m.index, e).after;
        const RunnerRow after = MergeEntry(before, entry, defaults_);
        if (ValuesOf(after) == ValuesOf(before)) {
            ++plan_.report.unchanged;
            plan_.report.lines.push_back("unchanged: " + Describe(before));
        } else {
            CheckTexts(after);
            ++plan_.report.changed;
            plan_.report.lines.push_back("changed: " + Describe(after));
            before = after;
        }
        if (values.Any()) (m.added ? plan_.adds[m.index].result : Change(m.index, e).result).Lay(values);
    }

    void Finish() {
        plan_.newClasses = classes_.ToCreate();
        plan_.report.classesCreated = classes_.Created();
    }

private:
    void Add(const EntryRecord& e, const RunnerRow& entry, const ResultValues& values) {
        CheckTexts(entry);
        plan_.adds.push_back({entry, values, e.where});
        ++plan_.report.added;
        plan_.report.lines.push_back("added: " + Describe(entry));
        if (options_.update) {
            slots_.push_back({true, plan_.adds.size() - 1});
            matcher_.Add(entry, static_cast<int>(slots_.size() - 1));
        }
    }

    // The change of runner `index` of the event, begun with its row as read by the first entry
    // that names it.
    PlannedChange& Change(size_t index, const EntryRecord& e) {
        int& slot = changeOf_[index];
        if (slot < 0) {
            slot = static_cast<int>(plan_.changes.size());
            plan_.changes.push_back({existing_[index], existing_[index], {}, e.where});
        }
        return plan_.changes[static_cast<size_t>(slot)];
    }

    const ImportOptions& options_;
    std::vector<RunnerRow> existing_;
    RunnerMatcher matcher_;
    EntryClasses classes_;
    EntryPlan& plan_;
    RunnerRow defaults_;
    std::vector<Matched> slots_;  // the matcher's indexes: the event's runners, then those added
    std::vector<int> changeOf_;   // the change of each runner of the event, -1 before its first
};

}  // namespace

void ResultValues::Lay(const ResultValues& later) {
    if (later.starttime) starttime = later.starttime;
    if (later.coursenr) coursenr = later.coursenr;
}

EntryPlan PlanEntries(TdmData& data, const EntryFile& file, const ImportOptions& options) {
    EntryPlan plan;
    plan.report.count = file.count;
    std::vector<RunnerRow> existing;
    if (options.update || !file.startTimes.empty()) existing = data.ReadRunners();
    if (!file.startTimes.empty()) PlanStartTimes(data, file, options, existing, plan);
    if (!options.update) existing.clear();
    Planner planner(data, options, std::move(existing), plan);
    for (const EntryRecord& e : file.runners) {
        try {
            planner.Take(e);
        } catch (const ImportError&) {
            throw;
        } catch (const std::exception& ex) {
            throw ImportError("Error in " + e.where + ": " + ex.what());
        }
    }
    planner.Finish();
    // Runners the file names again without changing them stay out of the write.
    std::erase_if(plan.changes, [](const PlannedChange& c) {
        return !c.result.Any() && ValuesOf(c.after) == ValuesOf(c.before);
    });
    return plan;
}

}  // namespace orv
