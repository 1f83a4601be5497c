// Figures and summary of a rehearsal.
#include "orvalis/rehearsal/rehearsal_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace orv::rehearsal {

// Nearest-rank percentile on a sorted copy: rank = ceil(p / 100 × n), then the value at rank − 1.
// With four values, p = 50 gives rank 2 (the second smallest), p = 99 gives ceil(3.96) = 4 (the
// largest), and p = 100 also gives the largest. An empty list gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    // Rank 0 (p = 0) maps to the smallest value, and a rank past the end (p above 100) maps to the
    // largest, so the index always stays in range.
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

namespace {

// When a runner of that name came onto the board's results: the board shows the name cut to its width.
const std::vector<double>* SeenOnBoard(const RaceRun& run, const std::string& className, const std::string& name) {
    // A board may cut a name short, so this looks for the longest case-folded shown name that is a
    // prefix of the full name. With shown names "anna berg" and "anna", the full name "anna
    // berglund" gets the first. It returns null when the class was never seen or no shown name
    // fits.
    const auto board = run.boardSeen.find(className);
    if (board == run.boardSeen.end()) return nullptr;
    const std::string folded = FoldCase(name);
    const std::vector<double>* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [shown, times] : board->second) {
        const std::string s = FoldCase(shown);
        // The strict > means an empty shown name is never picked and, among equal lengths, the
        // first one found stays. A shown name longer than the full name fails the compare.
        if (s.size() > bestLength && folded.compare(0, s.size(), s) == 0) {
            best = &times;
            bestLength = s.size();
        }
    }
    return best;
}

}  // namespace

// Times, in milliseconds, from each card going in to its station's answer, to the runner's first
// readout event on the stream at or after that moment, and to the first time the board showed his
// name at or after it.
std::vector<ReadoutLags> MeasureLags(const RacePlan& plan, const RaceRun& run,
                                     const std::map<int, std::pair<std::string, std::string>>& boardNames) {
    // std::lower_bound in firstFrom needs these times ascending, and they are taken in stream
    // order.
    std::map<int, std::vector<double>> eventTimes;  // readout notifications by start number, in arrival order
    for (const TimedEvent& t : run.stream)
        if (t.event.kind == -2) eventTimes[t.event.number].push_back(t.at);
    // Example: with times {2.0, 5.5}, from = 3 gives 5.5 and from = 6 gives -1. An event from
    // before the card went in cannot belong to this readout.
    auto firstFrom = [](const std::vector<double>& times, double from) {
        const auto next = std::lower_bound(times.begin(), times.end(), from);
        return next == times.end() ? -1.0 : *next;
    };
    std::vector<ReadoutLags> out;
    for (const Readout& r : run.readouts) {
        const CardRead& card = plan.reads[r.read];
        // Readouts without a result, rereads and cards with no runner number get no entry, so the
        // output is shorter than run.readouts.
        if (!r.answer || !r.answer->result || card.reread || card.runnerNumber == 0) continue;
        ReadoutLags l;
        l.read = r.read;
        // Example: card in at 10.20 s and answered at 10.45 s gives 250 ms.
        l.answerMs = (r.answered - r.cardIn) * 1000;
        if (const auto it = eventTimes.find(card.runnerNumber); it != eventTimes.end()) {
            const double at = firstFrom(it->second, r.cardIn);
            if (at >= 0) l.streamMs = (at - r.cardIn) * 1000;
        }
        if (const auto who = boardNames.find(card.runnerNumber); who != boardNames.end()) {
            // This is set once the board is known to hold the runner, even if he never came onto
            // it; boardMs then stays -1.
            l.onBoard = true;
            if (const std::vector<double>* seen = SeenOnBoard(run, who->second.first, who->second.second)) {
                const double at = firstFrom(*seen, r.cardIn);
                if (at >= 0) l.boardMs = (at - r.cardIn) * 1000;
            }
        }
        out.push_back(l);
    }
    return out;
}

// The answer lag takes every answered readout, rereads and answers without a result included. The
// stream and board lags take only the readouts in lags that had an arrival.
Figures MeasureFigures(const RaceRun& run, const std::vector<ReadoutLags>& lags) {
    Figures f;
    f.readouts = run.readouts.size();
    std::vector<double> answer, stream, board;
    for (const Readout& r : run.readouts) {
        if (!r.answer) continue;
        ++f.answered;
        answer.push_back((r.answered - r.cardIn) * 1000);
    }
    for (const ReadoutLags& l : lags) {
        if (l.streamMs >= 0) stream.push_back(l.streamMs);
        if (l.boardMs >= 0) board.push_back(l.boardMs);
    }
    f.answerP50Ms = Percentile(answer, 50);
    f.answerP99Ms = Percentile(answer, 99);
    // Percentile 100 is the largest value.
    f.answerMaxMs = Percentile(answer, 100);
    f.streamP50Ms = Percentile(stream, 50);
    f.streamP99Ms = Percentile(stream, 99);
    f.streamMaxMs = Percentile(stream, 100);
    f.streamMeasured = stream.size();
    f.boardP50Ms = Percentile(board, 50);
    f.boardP99Ms = Percentile(board, 99);
    f.boardMaxMs = Percentile(board, 100);
    f.boardMeasured = board.size();
    // This is 0 when no read time was measured, so there is no division by zero.
    f.readoutsPerSecond = run.readSeconds > 0 ? static_cast<double>(f.answered) / run.readSeconds : 0;
    return f;
}

bool AllMatched(const std::vector<OutputCheck>& checks) {
    // std::all_of gives true for an empty list, so no checks count as all matched.
    return std::all_of(checks.begin(), checks.end(), [](const OutputCheck& c) { return c.matched; });
}

std::vector<std::string> NotChecked(const std::vector<OutputCheck>& checks) {
    std::vector<std::string> out;
    for (const OutputCheck& c : checks)
        if (!c.checked) out.push_back(c.name);
    return out;
}

std::string SummaryText(const Figures& f, const RaceRun& run, const std::vector<OutputCheck>& checks,
                        size_t shownDifferences) {
    char buf[512];
    std::string out;
    std::snprintf(buf, sizeof buf,
                  "readouts %zu, answered %zu; card in to answer p50 %.0f ms, p99 %.0f ms, max %.0f ms\n"
                  "card in to live stream p50 %.0f ms, p99 %.0f ms, max %.0f ms (%zu readouts)\n"
                  "card in to speaker board p50 %.0f ms, p99 %.0f ms, max %.0f ms (%zu readouts)\n"
                  "%.1f readouts/s over %.1f s; data server memory: %ld kB now, %ld kB at most; whole run %.1f s\n",
                  f.readouts, f.answered, f.answerP50Ms, f.answerP99Ms, f.answerMaxMs, f.streamP50Ms, f.streamP99Ms,
                  f.streamMaxMs, f.streamMeasured, f.boardP50Ms, f.boardP99Ms, f.boardMaxMs, f.boardMeasured,
                  f.readoutsPerSecond, run.readSeconds, run.serverRssKb, run.serverPeakRssKb, run.wallSeconds);
    out += buf;
    for (const std::string& p : run.problems) out += "problem: " + p + "\n";
    for (const OutputCheck& c : checks) {
        // A mismatch shows first, so an output that is neither matched nor checked prints as
        // MISMATCHED.
        out += (!c.matched ? "  MISMATCHED  " : c.checked ? "  matched     " : "  not checked ") + c.name;
        if (!c.note.empty()) out += " (" + c.note + ")";
        // differenceCount may be larger than the differences kept in the list.
        if (!c.matched) out += ": " + std::to_string(c.differenceCount) + " difference(s)";
        out += "\n";
        for (size_t i = 0; i < c.differences.size() && i < shownDifferences; ++i) out += "      " + c.differences[i] + "\n";
    }
    const std::vector<std::string> unchecked = NotChecked(checks);
    // A mismatch decides the verdict even when some outputs were not checked.
    if (!AllMatched(checks)) {
        out += "some outputs did not match\n";
    } else if (unchecked.empty()) {
        out += "every output matched\n";
    } else {
        out += "every output checked matched; not checked:";
        // The first name is preceded by a space and each later one by ", ".
        for (size_t i = 0; i < unchecked.size(); ++i) out += (i ? ", " : " ") + unchecked[i];
        out += "\n";
    }
    return out;
}

}  // namespace orv::rehearsal
