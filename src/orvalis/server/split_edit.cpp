// Split entry edits and the runner report.
#include "orvalis/server/split_edit.h"

#include <strings.h>

#include <cstdio>

#include "common/status_text.h"
#include "common/time_format.h"

namespace orv {
namespace {

// Validates the inputs shared by EditSplit and AddSplit before the row is touched, so a refused
// edit leaves the row unchanged.
void CheckEntry(int n, int control, int status) {
    if (n < 1 || n > kMaxSplits) throw SplitEditError("Split entry " + std::to_string(n) + " is outside 1..110");
    if (control < 0 || control > 1024) throw SplitEditError("Control " + std::to_string(control) + " is outside 0..1024");
    if (status < 0 || status > 4) throw SplitEditError("Punch status " + std::to_string(status) + " is outside 0..4");
}

std::string Line(const char* label, const std::string& value) { return std::string(label) + ":" + value + "\n"; }

}  // namespace

int SplitIndexOfColumn(std::string_view column) {
    // Needs "c_" plus at least one more character; the prefix test ignores case, so "C_3_x"
    // qualifies.
    if (column.size() < 3 || strncasecmp(column.data(), "c_", 2) != 0) return 0;
    const size_t end = column.find('_', 2);
    // The number must be one to three characters long: "c_12_time" gives end 4 and digits "12",
    // while "c__x" (end 2) or "c_1234_x" (end 6) give 0.
    if (end == std::string_view::npos || end == 2 || end > 5) return 0;
    int n = 0;
    for (char c : column.substr(2, end - 2)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    // Digits that parse but fall outside 1..kMaxSplits, such as "c_0_x", also give 0.
    return n >= 1 && n <= kMaxSplits ? n : 0;
}

void EditSplit(ResultRow& row, int n, int control, int64_t time, int status) {
    CheckEntry(n, control, status);
    // Entries are addressed by the 1-based n directly; this code never reads or writes index 0.
    row.splits[static_cast<size_t>(n)] = SplitEntry{control, time, status};
}

void AddSplit(ResultRow& row, int n, int control, int64_t time, int status) {
    CheckEntry(n, control, status);
    // An entry is in use when its control number nr is not 0; the shift below would push entry 110
    // off the end.
    if (row.splits[kMaxSplits].nr != 0)
        throw SplitEditError("The last split entry (110) is in use; adding a split would lose it. "
                             "Remove an entry first.");
    // Copies from the top down so each entry moves before it is overwritten: for n = 3, entry 109
    // goes to 110 and entry 3 to 4, while n = 110 moves nothing.
    for (int i = kMaxSplits; i > n; --i) row.splits[static_cast<size_t>(i)] = row.splits[static_cast<size_t>(i - 1)];
    row.splits[static_cast<size_t>(n)] = SplitEntry{control, time, status};
}

std::string RunnerReport(const RunnerRow& runner, const ResultRow& row) {
    auto result = [](int64_t v) { return ResultToStr(static_cast<TimeValue>(v), 2); };
    // A status outside the StatusText table is printed as its plain number.
    const std::string status =
        row.status >= 0 && row.status < kStatusCount ? StatusText(row.status) : std::to_string(row.status);
    std::string out;
    out += Line("NAME      ", runner.firstname + " " + runner.lastname);
    out += Line("CLUB      ", runner.club);
    out += Line("ID        ", std::to_string(row.runner_id));
    out += Line("NR        ", std::to_string(row.number));
    out += Line("COURSE    ", std::to_string(row.coursenr));
    out += Line("CLASS     ", row.class_);
    out += Line("DAY       ", std::to_string(row.eday));
    out += Line("STARTTIME ", result(row.starttime));
    out += Line("FINISTIME ", result(row.finishtime));
    out += Line("TIME      ", result(row.time));
    out += Line("PENALTY   ", result(row.penalty));
    out += Line("TOTALTIME ", result(row.totaltime));
    out += Line("STATUS    ", status);
    out += Line("PLACE     ", std::to_string(row.place));
    // Stops at the first entry whose control is 0, so entries after a gap are not listed.
    for (int n = 1; n <= kMaxSplits && row.splits[static_cast<size_t>(n)].nr != 0; ++n) {
        const SplitEntry& e = row.splits[static_cast<size_t>(n)];
        char buf[96];
        std::snprintf(buf, sizeof buf, "%2d KP: %3d %10s %d\n", n, e.nr, result(e.time).c_str(), e.status);
        out += buf;
    }
    return out;
}

}  // namespace orv
