// Looking up, changing and showing one runner.
#include "orvalis/prep/runner_edit.h"

#include <cstdio>

#include "common/status_text.h"
#include "common/text_case.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/statement.h"

namespace orv {

namespace {

// Shows an empty field as "-", so every field on the runner's line stays visible even when unset.
std::string Or(const std::string& text) { return text.empty() ? "-" : text; }

// Times are in hundredths of a second. The fraction is dropped and the rest is shown as
// hours:minutes:seconds, with hours not wrapped at 24. For example, 366150 becomes 3661 s, which
// prints as "1:01:01". Any negative time prints as "-".
std::string TimeText(int64_t t) {
    if (t < 0) return "-";
    const int64_t s = t / 100;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return buf;
}

// The other runner that carries the chip, if any ("RENT" and an empty chip are no chip).
std::optional<RunnerRow> ChipCarrier(TdmData& data, const std::string& chip, int exceptId) {
    // An empty chip and "RENT" (any case) never conflict, so any number of renters may share them
    // without a query.
    if (chip.empty() || EqualsNoCase(chip, "RENT")) return std::nullopt;
    // The chip is matched exactly as stored, with no trimming or case folding. The edited runner
    // is left out, so keeping one's own chip passes. Only the first other carrier found is named.
    Statement s = data.ResultsDb().Prepare("SELECT \"id\" FROM \"Runner\" WHERE \"chipnr\"=?1 AND \"id\"<>?2 LIMIT 1");
    s.Bind(1, chip).Bind(2, exceptId);
    if (!s.Step()) return std::nullopt;
    return data.ReadRunner(s.Int(0));
}

}  // namespace

std::optional<RunnerRow> FindRunnerByNumber(TdmData& data, int number) {
    // Two rows are enough to tell one holder from several. The second Step only tests whether
    // another exists.
    Statement s = data.ResultsDb().Prepare("SELECT \"id\" FROM \"Runner\" WHERE \"number\"=?1 ORDER BY \"id\" LIMIT 2");
    s.Bind(1, number);
    if (!s.Step()) return std::nullopt;
    const int id = s.Int(0);
    // A bib shared by several runners is refused rather than resolved to one of them.
    if (s.Step()) throw RunnerEditError("bib " + std::to_string(number) + " is given to more than one runner");
    return data.ReadRunner(id);
}

// Only the fields set in `change` are applied. Every check runs and may throw before UpdateRunner,
// so a refused change writes nothing.
RunnerRow ChangeRunner(TdmData& data, const RunnerRow& before, const RunnerChange& change) {
    RunnerRow after = before;
    if (change.chip) {
        if (const auto other = ChipCarrier(data, *change.chip, before.id))
            throw RunnerEditError("chip " + *change.chip + " is carried by " + other->firstname + " " + other->lastname +
                                  (other->number ? " (" + std::to_string(other->number) + ")" : ""));
        after.chipnr = *change.chip;
    }
    if (change.className) {
        // An empty class name clears the runner's class without a lookup.
        if (!change.className->empty() && !data.FindClass(*change.className))
            throw RunnerEditError("the event has no class " + *change.className +
                                  " (orvalis-cli classes add creates it)");
        after.class_ = *change.className;
    }
    if (change.club) after.club = *change.club;
    if (change.number) {
        if (*change.number < 0) throw RunnerEditError("a bib number cannot be negative");
        // Bib 0 means no bib and is never checked. Keeping the same bib skips the lookup, which
        // would otherwise find this runner and refuse. The lookup itself throws if the bib is
        // already duplicated.
        if (*change.number != 0 && *change.number != before.number)
            if (const auto other = FindRunnerByNumber(data, *change.number))
                throw RunnerEditError("bib " + std::to_string(*change.number) + " is given to " + other->firstname +
                                      " " + other->lastname);
        after.number = *change.number;
    }
    // Writes only when some column value differs. The row is then re-read by id, so the caller
    // gets what the database holds rather than `after`.
    if (!(ValuesOf(after) == ValuesOf(before))) data.UpdateRunner(before, after);
    return *data.ReadRunner(before.id);
}

std::vector<std::string> RunnerLines(TdmData& data, const RunnerRow& r) {
    std::vector<std::string> out;
    out.push_back("Runner " + std::to_string(r.id) + ": " + r.firstname + " " + r.lastname);
    // Bib 0 shows as "-", like the other empty fields.
    out.push_back("  bib " + (r.number ? std::to_string(r.number) : std::string("-")) + "; chip " + Or(r.chipnr) +
                  (r.chip_rent ? " (rented)" : "") + "; class " + Or(r.class_) + "; club " + Or(r.club) +
                  "; country " + Or(r.country));
    // Prints one line per result row that ReadResults returns for the runner. Course 0 shows as
    // "-".
    for (const ResultRow& res : data.ReadResults(r.id)) {
        out.push_back("  race " + std::to_string(res.eday) + ": start " + TimeText(res.starttime) + "; finish " +
                      TimeText(res.finishtime) + "; time " + TimeText(res.time) + "; status " +
                      StatusText(res.status) + "; course " + (res.coursenr ? std::to_string(res.coursenr) : "-"));
    }
    return out;
}

}  // namespace orv
