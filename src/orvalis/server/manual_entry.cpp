// Look-up and applying of manual result entries.
#include "orvalis/server/manual_entry.h"

#include <strings.h>

#include <cctype>

#include "common/clock_text.h"
#include "common/status_text.h"
#include "orvalis/db/result_display.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

// The data module's result rules read the zero and maximum time of its current race: the
// entry's race is made current for the duration of one entry.
class CurrentRaceScope {
public:
    // The previous race is restored in the destructor. This holds even when ApplyEntry throws
    // after the scope is made, so a refused entry does not leave another race current.
    CurrentRaceScope(TdmData& data, int race) : data_(data), saved_(data.CurrentRace()) { data_.SetCurrentRace(race); }
    ~CurrentRaceScope() { data_.SetCurrentRace(saved_); }
    CurrentRaceScope(const CurrentRaceScope&) = delete;
    CurrentRaceScope& operator=(const CurrentRaceScope&) = delete;

private:
    TdmData& data_;
    int saved_;
};

std::string TimeShown(int64_t value, int fracLen) { return TimeToClockStr(static_cast<TimeValue>(value), fracLen); }

std::string StatusShown(int status) {
    // Codes outside the table are shown as their number, for example "12".
    if (status >= 0 && status < kStatusCount) return std::string(StatusShortText[static_cast<size_t>(status)]);
    return std::to_string(status);
}

// The value a page shows before the entry.
std::string ShownBefore(const ResultRow& r, EntryPage page, int fracLen) {
    switch (page) {
    case EntryPage::Start: return TimeShown(r.starttime, fracLen);
    case EntryPage::Finish: return TimeShown(r.finishtime, fracLen);
    case EntryPage::Status: return StatusShown(r.status);
    case EntryPage::Penalty: return TimeShown(r.penalty, fracLen);
    case EntryPage::Points: return std::to_string(r.points);
    }
    return {};
}

std::optional<int> FindRunnerId(TdmData& data, int number) {
    // If several runners share a number, the lowest id is taken here, whereas FindResultByNumber
    // refuses such numbers.
    Statement s = data.ResultsDb().Prepare("SELECT id FROM Runner WHERE number=?1 ORDER BY id LIMIT 1");
    s.Bind(1, number);
    if (!s.Step()) return std::nullopt;
    return s.Int(0);
}

// Refuses an unforced finish (relative to the zero time) before the row's last punch.
void CheckFinishAfterLastPunch(const ResultRow& row, int64_t zeroTime, int number, int fracLen) {
    const std::optional<int64_t> last = LastPunchTime(row);
    // No check is made without a punch, or when the finish is negative or above kMaxPlainTime.
    if (!last || row.finishtime < 0 || row.finishtime > kMaxPlainTime) return;
    // The row's finish is relative to the zero time, while punch times are times of day, so the
    // zero time is added before comparing. For example, with a zero time of 10:00:00, a finish of
    // 1:00:00 becomes 11:00:00, and a last punch at 11:01:00 makes it early.
    const int64_t finish = row.finishtime + zeroTime;
    if (finish >= *last) return;
    throw EarlyFinishError("The finish " + TimeShown(finish, fracLen) + " of number " + std::to_string(number) +
                           " is before the last control punch at " + TimeShown(*last, fracLen));
}

}  // namespace

std::optional<int64_t> LastPunchTime(const ResultRow& row) {
    std::optional<int64_t> last;
    // splits[0] is skipped. Only split statuses 1, 2 and 4 count, and entries with a negative time
    // are ignored.
    for (size_t n = 1; n < row.splits.size(); ++n) {
        const SplitEntry& e = row.splits[n];
        const bool punch = e.status == 1 || e.status == 2 || e.status == 4;
        if (punch && e.time >= 0 && (!last || e.time > *last)) last = e.time;
    }
    return last;
}

const char* EntryPageLabel(EntryPage page) {
    switch (page) {
    case EntryPage::Start: return "Start";
    case EntryPage::Finish: return "Finish";
    case EntryPage::Status: return "Status";
    case EntryPage::Penalty: return "Penalty";
    case EntryPage::Points: return "Points";
    }
    return "";
}

// Blanks are trimmed, then at most 9 digits are read so the value cannot overflow an int. "  42 "
// gives 42, while "4a", "" and "0" all give 0.
int EntryNumber(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.empty() || text.size() > 9) return 0;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Only spaces are trimmed here. Hours take 1 to 3 digits; minutes and seconds need exactly 2
// digits each.
std::optional<int> ParseEntryTime(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            if (++part > 2) return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            if (++digits[part] > (part == 0 ? 3 : 2)) return std::nullopt;
            parts[part] = parts[part] * 10 + (c - '0');
        } else {
            // Scanning stops at the first character that is neither a digit nor a colon; that
            // character may only start the fraction.
            break;
        }
    }
    // "10:00" fails because it has one colon, and "1:2:03" fails because minutes need two digits.
    // A third colon was already refused inside the loop.
    if (part != 2 || digits[0] == 0 || digits[1] != 2 || digits[2] != 2) return std::nullopt;
    if (parts[1] > 59 || parts[2] > 59) return std::nullopt;
    int hundredths = 0;
    if (i < text.size()) {
        if (text[i] != '.' && text[i] != ',') return std::nullopt;
        const std::string_view frac = text.substr(i + 1);
        if (frac.empty() || frac.size() > 2) return std::nullopt;
        for (char c : frac)
            if (c < '0' || c > '9') return std::nullopt;
        // A one-digit fraction is tenths: ".5" gives 50 hundredths, ".05" gives 5. For example,
        // "1:02:03.5" gives one hour, two minutes, three seconds and 50 hundredths.
        hundredths = (frac[0] - '0') * 10 + (frac.size() == 2 ? frac[1] - '0' : 0);
    }
    return parts[0] * kHundredthsPerHour + parts[1] * kHundredthsPerMinute + parts[2] * kHundredthsPerSecond + hundredths;
}

// Short texts are tried first, case-insensitively. Failing that, any single digit is returned as
// is; ApplyEntry refuses codes from kStatusCount up.
std::optional<int> ParseEntryStatus(std::string_view text) {
    for (int s = 0; s < kStatusCount; ++s) {
        const std::string_view t = StatusShortText[static_cast<size_t>(s)];
        if (t.size() == text.size() && strncasecmp(t.data(), text.data(), t.size()) == 0) return s;
    }
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
    return std::nullopt;
}

std::optional<ResultRow> FindResultByNumber(TdmData& data, int race, int number) {
    // Numbers of zero or less never match a row and are not queried.
    if (number <= 0) return std::nullopt;
    // LIMIT 2 is enough to detect a duplicate without reading every row of the number.
    Statement s = data.ResultsDb().Prepare("SELECT id FROM Result WHERE eday=?1 AND number=?2 ORDER BY id LIMIT 2");
    s.Bind(1, race).Bind(2, number);
    if (!s.Step()) return std::nullopt;
    const int id = s.Int(0);
    if (s.Step())
        throw EntryError("Number " + std::to_string(number) + " is given to more than one runner of race " +
                         std::to_string(race) + "; correct the numbers first");
    return data.ReadResult(id);
}

EntryLookup LookUpEntry(TdmData& data, int race, std::string_view numberText, int timeFracLen) {
    EntryLookup out;
    const int number = EntryNumber(numberText);
    // A number of 0 returns the placeholders with both flags false.
    if (number <= 0) return out;
    const std::optional<int> runnerId = FindRunnerId(data, number);
    if (!runnerId) return out;
    const std::optional<RunnerRow> runner = data.ReadRunner(*runnerId);
    if (!runner) return out;
    out.runnerFound = true;
    out.firstName = runner->firstname;
    out.lastName = runner->lastname;
    out.className = runner->class_;
    // The result is looked up by runner id and race, not by number.
    const std::optional<ResultRow> r = data.FindResult(*runnerId, race);
    if (!r) return out;
    out.resultFound = true;
    out.coursenr = r->coursenr;
    out.status = r->status;
    out.statusText = StatusShown(r->status);
    out.finish = TimeShown(r->finishtime, timeFracLen);
    out.start = TimeShown(r->starttime, timeFracLen);
    out.penalty = TimeShown(r->penalty, timeFracLen);
    out.points = r->points;
    return out;
}

EntryOutcome ApplyEntry(TdmData& data, int race, int number, const EntryInput& input, int timeFracLen) {
    EntryOutcome out;
    const std::optional<ResultRow> before = FindResultByNumber(data, race, number);
    // Without a row, found, stored, logLine and notification all stay empty.
    if (!before) return out;
    out.found = true;
    // The scope must exist before the Set calls, because the result rules read the current race's
    // zero and maximum times.
    CurrentRaceScope scope(data, race);
    ResultRow row = *before;
    bool ok = true;
    switch (input.page) {
    // The third argument picks the time being set: 0 for start, 1 for finish and 2 for penalty, as
    // the cases show. Penalty ignores the local-time flag.
    case EntryPage::Start: ok = data.SetResultTime(row, input.value, 0, input.localTime); break;
    case EntryPage::Finish: ok = data.SetResultTime(row, input.value, 1, input.localTime); break;
    case EntryPage::Status:
        if (input.value < 0 || input.value >= kStatusCount)
            throw EntryError("Status " + std::to_string(input.value) + " is not one of the status codes 0..9");
        ok = data.SetResultStatus(row, input.value);
        break;
    case EntryPage::Penalty: ok = data.SetResultTime(row, input.value, 2, false); break;
    case EntryPage::Points: ok = data.SetResultPoints(row, input.value); break;
    }
    const std::string nr = std::to_string(number);
    // A refused set saves nothing and returns the row as read, with no notification.
    if (!ok) {
        out.logLine = nr + "=ERROR::Check times (start/finish)";
        out.row = *before;
        return out;
    }
    // The check runs on the changed row but before UpdateResult, so a thrown EarlyFinishError
    // leaves the stored row untouched.
    if (input.page == EntryPage::Finish && !input.force)
        CheckFinishAfterLastPunch(row, data.ZeroTime(race, true), number, timeFracLen);
    // Both the row as read and the changed row are passed to the update.
    data.UpdateResult(*before, row);
    out.stored = true;
    out.row = row;
    // The status page logs the status's short text rather than what was typed.
    const std::string typed = input.page == EntryPage::Status ? StatusShown(input.value) : input.typed;
    // The log line has the form "<nr>=<page label>:<value before>><typed> =><total time>".
    out.logLine = nr + "=" + EntryPageLabel(input.page) + ":" + ShownBefore(*before, input.page, timeFracLen) + ">" +
                  typed + " =>" + ResultColumnText("totaltime", row.totaltime, timeFracLen, 0);
    // A start change sends the start time with -3. Finish, status and penalty changes send the
    // part of totaltime below kStatusUnit with -2 and the status. A points change sends nothing.
    if (input.page == EntryPage::Start)
        out.notification = "Z " + nr + ";" + std::to_string(row.starttime) + ";-3;0";
    else if (input.page != EntryPage::Points)
        out.notification = "Z " + nr + ";" + std::to_string(row.totaltime % kStatusUnit) + ";-2;" + std::to_string(row.status);
    return out;
}

}  // namespace orv
