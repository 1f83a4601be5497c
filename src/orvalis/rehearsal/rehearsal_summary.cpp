// Figures and summary of a rehearsal.
#include "orvalis/rehearsal/rehearsal_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace orv::rehearsal {

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

Figures MeasureFigures(const RacePlan& plan, const RaceRun& run) {
    Figures f;
    f.readouts = run.readouts.size();
    std::vector<double> answer, stream;
    std::map<int, std::vector<double>> eventTimes;  // readout notifications by start number, in arrival order
    for (const TimedEvent& t : run.stream)
        if (t.event.kind == -2) eventTimes[t.event.number].push_back(t.at);
    for (const Readout& r : run.readouts) {
        if (!r.answer) continue;
        ++f.answered;
        answer.push_back((r.answered - r.cardIn) * 1000);
        if (!r.answer->result) continue;
        const int number = plan.reads[r.read].runnerNumber;
        const auto it = eventTimes.find(number);
        if (it == eventTimes.end()) continue;
        const auto next = std::lower_bound(it->second.begin(), it->second.end(), r.cardIn);
        if (next != it->second.end()) stream.push_back((*next - r.cardIn) * 1000);
    }
    f.answerP50Ms = Percentile(answer, 50);
    f.answerP99Ms = Percentile(answer, 99);
    f.answerMaxMs = Percentile(answer, 100);
    f.streamP50Ms = Percentile(stream, 50);
    f.streamP99Ms = Percentile(stream, 99);
    f.streamMeasured = stream.size();
    f.readoutsPerSecond = run.readSeconds > 0 ? static_cast<double>(f.answered) / run.readSeconds : 0;
    return f;
}

bool AllMatched(const std::vector<OutputCheck>& checks) {
    return std::all_of(checks.begin(), checks.end(), [](const OutputCheck& c) { return c.matched; });
}

std::string SummaryText(const Figures& f, const RaceRun& run, const std::vector<OutputCheck>& checks,
                        size_t shownDifferences) {
    char buf[512];
    std::string out;
    std::snprintf(buf, sizeof buf,
                  "readouts %zu, answered %zu; card in to answer p50 %.0f ms, p99 %.0f ms, max %.0f ms\n"
                  "card in to live stream p50 %.0f ms, p99 %.0f ms (%zu readouts); %.1f readouts/s over %.1f s\n"
                  "data server memory: %ld kB now, %ld kB at most; whole run %.1f s\n",
                  f.readouts, f.answered, f.answerP50Ms, f.answerP99Ms, f.answerMaxMs, f.streamP50Ms, f.streamP99Ms,
                  f.streamMeasured, f.readoutsPerSecond, run.readSeconds, run.serverRssKb, run.serverPeakRssKb,
                  run.wallSeconds);
    out += buf;
    for (const std::string& p : run.problems) out += "problem: " + p + "\n";
    for (const OutputCheck& c : checks) {
        out += (c.matched ? "  matched     " : "  MISMATCHED  ") + c.name;
        if (!c.note.empty()) out += " (" + c.note + ")";
        if (!c.matched) out += ": " + std::to_string(c.differenceCount) + " difference(s)";
        out += "\n";
        for (size_t i = 0; i < c.differences.size() && i < shownDifferences; ++i) out += "      " + c.differences[i] + "\n";
    }
    out += AllMatched(checks) ? "every output matched\n" : "some outputs did not match\n";
    return out;
}

}  // namespace orv::rehearsal
