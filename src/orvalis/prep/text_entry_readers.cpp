// The column mappings of the three entry text files.
#include "orvalis/prep/text_entry_readers.h"

#include "common/clock_text.h"
#include "common/lenient_int.h"
#include "orvalis/prep/text_fields.h"

namespace orv {

namespace {

// Field k (1-based) when the line holds it.
bool Has(const std::vector<std::string>& f, size_t k) { return f.size() >= k; }

// A field containing ':' is read as a clock time, and any other field as a strict whole number.
// The field must exist, because f[k - 1] is read unchecked.
int64_t ClockOrNumber(const std::vector<std::string>& f, size_t k, size_t line) {
    const std::string& text = f[k - 1];
    if (text.find(':') == std::string::npos) return FieldNumber(f, k, line);
    // A negative result means the text is not a time, and the line is refused with the field
    // number and at most 40 bytes of the text.
    const int t = ClockStrToTime(text, ',');
    if (t < 0) throw ImportError("Error in " + LineName(line) + ": field " + std::to_string(k) + " \"" +
                                 text.substr(0, 40) + "\" is not a time");
    return t;
}

// A line of blanks and separators only: an empty row of a spreadsheet, not a record.
bool IsBlankRow(const std::string& line) { return line.find_first_not_of(" \t;") == std::string::npos; }

// Blank spreadsheet rows are neither counted nor named. Other misfit lines are all counted, but
// only the first kSkippedNamed of them are named.
void Skip(EntryFile& out, const std::string& line, size_t index) {
    if (IsBlankRow(line)) return;
    ++out.skippedCount;
    if (out.skipped.size() < kSkippedNamed) out.skipped.push_back(LineName(index));
}

// The loop of every entry text file: each line split into its fields; a line whose number of
// fields does not fit is skipped (blank rows silently), any other counted and read.
template <class Fits, class Read>
EntryFile ReadLines(EntryTextStream& lines, const char* skipRule, Fits fits, Read read) {
    EntryFile out;
    out.skipRule = skipRule;
    std::string line;
    while (lines.Next(line)) {
        const size_t i = lines.Index();
        const auto f = LineFields(line);
        if (!fits(f.size())) {
            Skip(out, line, i);
            continue;
        }
        // The record is counted before it is read. A line that read then ignores, such as a Zarn
        // start-time line without field 7, still counts.
        CountRecord(out, LineName(i));
        read(out, f, i);
    }
    return out;
}

}  // namespace

// Field 1 is read leniently and serves as the runner's number, its code number, or the key of a
// start time, depending on the options.
EntryFile ReadZarnFile(EntryTextStream& lines, const ImportOptions& options, const RunnerRow& base) {
    const auto fits = [](size_t n) { return n >= 3; };
    return ReadLines(lines, "fewer than 3 fields", fits, [&](EntryFile& out, const auto& f, size_t i) {
        const int key = LenientInt(f[0]);
        if (options.startTimesOnly) {
            // In start-times mode, a line with 3 to 6 fields is counted but gives no start time.
            if (!Has(f, 7)) return;
            const int t = ClockStrToTime(f[6], ',');
            if (t < 0) throw ImportError("Error in " + LineName(i) + ": field 7 \"" + f[6].substr(0, 40) +
                                         "\" is not a time");
            StartTimeRecord s{key, t, std::nullopt, LineName(i)};
            // The course number is optional and, when field 8 is present, must be a strict whole
            // number.
            if (Has(f, 8)) s.coursenr = FieldNumber(f, 8, i);
            out.startTimes.push_back(s);
            return;
        }
        EntryRecord e{base, LineName(i), std::nullopt, std::nullopt};
        RunnerRow& r = e.runner;
        // For any other numberField, the key read from field 1 goes nowhere.
        if (options.numberField == NumberField::Number) r.number = key;
        else if (options.numberField == NumberField::CodeNr) r.codenr = key;
        r.chipnr = f[1];
        r.firstname = f[2];
        if (Has(f, 4)) r.lastname = f[3];
        if (Has(f, 5)) r.club = f[4];
        if (Has(f, 6)) r.class_ = f[5];
        out.runners.push_back(std::move(e));
    });
}

EntryFile ReadOstrelFile(EntryTextStream& lines, const RunnerRow& base) {
    const auto fits = [](size_t n) { return n >= 9; };
    return ReadLines(lines, "fewer than 9 fields", fits, [&](EntryFile& out, const auto& f, size_t i) {
        EntryRecord e{base, LineName(i), std::nullopt, std::nullopt};
        RunnerRow& r = e.runner;
        r.codenr = 0;
        r.codestr = f[0];
        r.firstname = f[1];
        r.lastname = f[2];
        r.chipnr = f[3];
        r.sex = f[4];
        r.class_ = f[5];
        r.club = f[6];
        r.country = f[7];
        // Only the exact texts "True" and "1" set the result level; anything else gives 0.
        r.resultlevel = (f[8] == "True" || f[8] == "1") ? 1 : 0;
        if (Has(f, 10)) r.number = FieldNumber(f, 10, i);
        // Course and start time are read only when all 12 fields are present. A line with 10 or 11
        // fields still gives the number from field 10.
        if (Has(f, 12)) {
            e.coursenr = FieldNumber(f, 11, i);
            e.starttime = ClockOrNumber(f, 12, i);
        }
        out.runners.push_back(std::move(e));
    });
}

EntryFile ReadCsvEntryFile(EntryTextStream& lines, const RunnerRow& base) {
    // Unlike the other two readers, this one accepts exactly 9 fields. Field 9, the group, must be
    // a strict whole number or the file is refused.
    const auto fits = [](size_t n) { return n == 9; };
    return ReadLines(lines, "not exactly 9 fields", fits, [&](EntryFile& out, const auto& f, size_t i) {
        EntryRecord e{base, LineName(i), std::nullopt, std::nullopt};
        RunnerRow& r = e.runner;
        r.codenr = 0;
        r.codestr = f[0];
        r.firstname = f[1];
        r.lastname = f[2];
        r.sex = f[3];
        r.class_ = f[4];
        r.country = f[5];
        r.club = f[6];
        r.chipnr = f[7];
        r.group = FieldNumber(f, 9, i);
        out.runners.push_back(std::move(e));
    });
}

}  // namespace orv
