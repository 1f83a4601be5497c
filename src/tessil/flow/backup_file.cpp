// Reading raw backup lines and sorting backup files.
#include "tessil/flow/backup_file.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "common/si_records.h"
#include "common/si_time_text.h"

namespace orv {

namespace {

// Splits at runs of whitespace, blanks or tabs alike, so "  7   12 " gives the two words "7" and
// "12", and a blank line gives none.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Accepts only an optional leading minus followed by digits: "", "-", "+5" and "1.0" are refused,
// and "-42" gives -42.
bool Number(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        // The size check comes before the next multiply, so v stays below about 1e12 and cannot
        // overflow int64_t; longer numbers are refused.
        if (text[i] < '0' || text[i] > '9' || v > 100000000000LL) return false;
        v = v * 10 + (text[i] - '0');
    }
    out = text[0] == '-' ? -v : v;
    return true;
}

// A clock text as card seconds; a placeholder ("??:??:??") is a missing time, as the card had it.
int32_t Clock(const std::string& text) {
    const ParsedClock c = ParseClock(text);
    return c.ok ? c.seconds : NoTime;
}

// The finish time of a line for sorting; missing or unreadable times sort last.
int32_t FinishKey(const std::string& line) {
    // Field 7 (from 0) is the finish time in the order station code, card, card, kind, 0, check,
    // start, finish.
    const std::vector<std::string> w = Words(line);
    if (w.size() < 8) return kPlaceholderTime;
    // ParseClock can throw on bad text; catching it here keeps one broken line from stopping the
    // whole sort.
    try {
        const ParsedClock c = ParseClock(w[7]);
        return c.ok ? c.seconds : kPlaceholderTime;
    } catch (const ClockTextError&) {
        return kPlaceholderTime;
    }
}

}  // namespace

std::optional<TResultRecord> ParseBackupLine(const std::string& line, std::string& error) {
    const std::vector<std::string> w = Words(line);
    // Index 8, the punch count, is the last fixed field, so at least 9 fields are needed.
    if (w.size() <= 8) {
        error = "too few fields";
        return std::nullopt;
    }
    // Only the first card field (w[1]) is read; the repeated card in w[2] and the check time in
    // w[5] are not used.
    int64_t card = 0, kind = 0, count = 0;
    if (!Number(w[1], card) || !Number(w[3], kind) || !Number(w[8], count) || card < 0 || card > INT32_MAX ||
        kind < 0 || kind > 255 || count < 0) {
        error = "card number, kind or punch count is not a number";
        return std::nullopt;
    }
    TResultRecord r;
    r.CardNumber = static_cast<int32_t>(card);
    r.CardKind = static_cast<uint8_t>(kind);
    // Clock can throw ClockTextError through ParseClock; the catch below turns it into the line's
    // error.
    try {
        r.StartTime = Clock(w[6]);
        r.FinishTime = Clock(w[7]);
        // A count above kMaxRecordPunches reads only that many pairs, and any fields after them
        // are ignored.
        const int64_t n = std::min<int64_t>(count, kMaxRecordPunches);
        // Pair i sits at fields 9+2i and 10+2i. For example, a count of 3 needs 15 fields, indices
        // 0 to 14.
        if (w.size() < 9 + 2 * size_t(n)) {
            error = "the punches end before the punch count";
            return std::nullopt;
        }
        for (int64_t i = 0; i < n; ++i) {
            int64_t code = 0;
            if (!Number(w[9 + 2 * size_t(i)], code) || code < 0 || code > 65535) {
                error = "a punch code is not a number";
                return std::nullopt;
            }
            // The punch mark is always '?' because the raw line carries none.
            r.Punches.push_back({static_cast<int>(code), Clock(w[10 + 2 * size_t(i)]), '?'});
        }
    } catch (const ClockTextError& e) {
        error = std::string("a time cannot be read: ") + e.what();
        return std::nullopt;
    }
    return r;
}

std::vector<BackupLine> ReadBackupFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Can'open file. If this is current open file, make backup and open copy!");
    std::vector<BackupLine> lines;
    std::string text;
    int number = 0;
    // number counts every line, blank ones too, so lineNumber matches the line as it stands in the
    // file.
    while (std::getline(in, text)) {
        ++number;
        // Strips the CR that getline leaves behind in CR LF files.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        BackupLine l;
        l.lineNumber = number;
        l.text = text;
        // Unreadable lines are kept with their error, not dropped, so that a replay can log them
        // by number.
        l.record = ParseBackupLine(text, l.error);
        lines.push_back(std::move(l));
    }
    return lines;
}

SortReport SortBackupFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Can'open file. If this is current open file, make backup and open copy!");
    struct Keyed {
        int32_t key;
        std::string text;
    };
    std::vector<Keyed> lines;
    std::string text;
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.find_first_not_of(" \t") == std::string::npos) continue;
        lines.push_back({FinishKey(text), text});
    }
    // With a stable sort, lines with equal keys keep their file order, and that includes every
    // line that fell back to the placeholder key.
    std::stable_sort(lines.begin(), lines.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    SortReport report;
    // For example, "5_6_2012_si.ssd" is sorted into "5_6_2012_si.ssd0", and any earlier copy is
    // overwritten.
    report.output = path + "0";
    std::ofstream out(report.output, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + report.output);
    // A repeat is the same text after the CR is stripped. The first one met in sorted order is the
    // one written.
    std::set<std::string> seen;
    for (const Keyed& l : lines) {
        if (!seen.insert(l.text).second) {
            ++report.duplicates;
            continue;
        }
        out << l.text << "\n";
        ++report.written;
    }
    out.flush();
    // The stream state after the flush shows whether any of the writes failed.
    if (!out) throw std::runtime_error("cannot write " + report.output);
    return report;
}

}  // namespace orv
