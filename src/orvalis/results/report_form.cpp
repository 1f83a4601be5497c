// Reading of the report dialog's saved field lists.
#include "orvalis/results/report_form.h"

#include "orvalis/results/html_page.h"

#include <set>

#include "common/lenient_int.h"

namespace orv {

// With the default numbers this gives "reportform0_1.ini" inside eventDir.
std::string ReportFormPath(const std::string& eventDir, int major, int minor) {
    return PathJoin(eventDir, "reportform" + std::to_string(major) + "_" + std::to_string(minor) + ".ini");
}

// At most 1000 entries are read, whatever "n" says. An entry without "/" gets width 0 instead of
// -1. The id falls back to the entry's position minus one. Out-of-range ids are dropped, but
// repeated ids are kept here, unlike in ReadFieldEntries.
std::optional<std::vector<ReportColumn>> ReadSavedColumns(const IniFile& ini, const std::string& kind, int count) {
    const int n = ini.GetInt(kind, "n", 0);
    if (n <= 0) return std::nullopt;
    std::vector<ReportColumn> out;
    for (int i = 1; i <= n && i <= 1000; ++i) {
        const std::string k = std::to_string(i);
        ReportColumn c = ParseColumnEntry(ini.GetString(kind, k));
        if (c.width < 0) c.width = 0;
        c.ticked = ini.GetBool(kind, k + "chk", false);
        c.id = ini.GetInt(kind, k + "nr", i - 1);
        if (c.id < 0 || c.id >= count) continue;
        out.push_back(c);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// Each entry overwrites the default at its id, so the fixed start order survives any saved order.
// With a repeated id the later entry wins, and ids with no entry stay unticked with default
// widths.
std::vector<ReportColumn> StartColumnsByIdentity(const std::vector<ReportColumn>& entries) {
    std::vector<ReportColumn> cols = DefaultStartColumns(false);
    for (const ReportColumn& e : entries)
        if (e.id >= 0 && e.id < static_cast<int>(cols.size())) cols[e.id] = e;
    return cols;
}

// Any kind other than "Start" counts as a result list.
int ColumnCountOf(const std::string& kind) {
    return kind == "Start" ? static_cast<int>(kStartColumnCount) : static_cast<int>(kResultColumnCount);
}

std::vector<FieldEntry> DefaultFieldEntries(const std::string& kind) {
    std::vector<FieldEntry> out;
    for (const ReportColumn& c : kind == "Start" ? DefaultStartColumns(false) : DefaultResultColumns(false))
        out.push_back({c.name + "/" + std::to_string(c.width), false, c.id});
    return out;
}

// The count is cut to the kind's column count before reading. The seen set keeps the first entry
// of each id and drops later repeats. Two entries with id 3 in a "Results" section keep one, and
// the 20 other defaults are appended, giving 21.
std::optional<std::vector<FieldEntry>> ReadFieldEntries(const IniFile& ini, const std::string& section,
                                                        const std::string& kind) {
    const int count = ColumnCountOf(kind);
    const int n = std::min(ini.GetInt(section, "n", 0), count);
    if (n <= 0) return std::nullopt;
    std::vector<FieldEntry> out;
    std::set<int> seen;
    for (int i = 1; i <= n; ++i) {
        const std::string k = std::to_string(i);
        const std::optional<std::string> text = ini.Get(section, k);
        if (!text) continue;
        FieldEntry e{*text, ini.GetBool(section, k + "chk", false), ini.GetInt(section, k + "nr", i - 1)};
        if (e.id < 0 || e.id >= count || !seen.insert(e.id).second) continue;
        out.push_back(std::move(e));
    }
    // A section with no usable entry gives nullopt rather than the defaults, leaving the choice to
    // the caller.
    if (out.empty()) return std::nullopt;
    // Columns the file lost stay available, unticked, behind the others.
    for (const FieldEntry& d : DefaultFieldEntries(kind))
        if (!seen.count(d.id)) out.push_back(d);
    return out;
}

// The section is erased first, so keys of an earlier, longer list do not remain beside the new
// "n".
void WriteFieldEntries(IniFile& ini, const std::string& section, const std::vector<FieldEntry>& entries) {
    ini.EraseSection(section);
    ini.SetInt(section, "n", static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string k = std::to_string(i + 1);
        ini.Set(section, k, entries[i].text);
        ini.SetBool(section, k + "chk", entries[i].ticked);
        ini.SetInt(section, k + "nr", entries[i].id);
    }
}

// Only 1 is kept for TimeFormat and ResultsBy; any other value becomes 0. Top is reparsed and
// floored at 0, so "-5" is stored back as "0". SubID keeps only its first byte, and it must be
// printable ASCII (0x20..0x7E): "AB" becomes "A", and an empty or control-character value becomes
// "0".
ReportFormOptions ReadFormOptions(const IniFile& ini) {
    ReportFormOptions o;
    const int tf = ini.GetInt("Start", "TimeFormat", 0);
    o.timeFormat = tf == 1 ? 1 : 0;
    o.pageBreak = ini.GetBool("Common", "Paper", false);
    o.resultsBy = ini.GetInt("Results", "ResultsBy", 0) == 1 ? 1 : 0;
    o.all = ini.GetBool("Results", "All", false);
    o.limit = ini.GetBool("Results", "Limit", false);
    o.top = std::to_string(std::max(0, LenientInt(ini.GetString("Results", "Top", "0"))));
    o.subResults = ini.GetBool("Results", "SubResults", false);
    o.subId = ini.GetString("Results", "SubID", "0").substr(0, 1);
    if (o.subId.empty() || static_cast<unsigned char>(o.subId[0]) < 0x20 || static_cast<unsigned char>(o.subId[0]) > 0x7e)
        o.subId = "0";
    return o;
}

// Writes the same sections and keys that ReadFormOptions reads, so options survive a write and
// read.
void WriteFormOptions(IniFile& ini, const ReportFormOptions& o) {
    ini.SetInt("Start", "TimeFormat", o.timeFormat);
    ini.SetBool("Common", "Paper", o.pageBreak);
    ini.SetInt("Results", "ResultsBy", o.resultsBy);
    ini.SetBool("Results", "All", o.all);
    ini.SetBool("Results", "Limit", o.limit);
    ini.Set("Results", "Top", o.top);
    ini.SetBool("Results", "SubResults", o.subResults);
    ini.Set("Results", "SubID", o.subId);
}

// "Results" with the default numbers gives "Results0_1".
std::string SelectionSection(const std::string& kind, int major, int minor) {
    return kind + std::to_string(major) + "_" + std::to_string(minor);
}

// "Name" becomes "Name/1"; "Name/30" is kept as typed.
std::string EditedEntryText(const std::string& answer) {
    return answer.find('/') == std::string::npos ? answer + "/1" : answer;
}

std::vector<ReportColumn> ColumnsOfEntries(const std::vector<FieldEntry>& entries) {
    std::vector<ReportColumn> out;
    for (const FieldEntry& e : entries) {
        ReportColumn c = ParseColumnEntry(e.text);
        if (c.width < 0) c.width = 0;
        c.ticked = e.ticked;
        c.id = e.id;
        out.push_back(std::move(c));
    }
    return out;
}

// Whole entries are swapped, so text, tick and id move together. Equal or out-of-range indexes
// also return false.
bool ExchangeEntries(std::vector<FieldEntry>& entries, const std::string& kind, size_t from, size_t to) {
    if (kind == "Start" || from >= entries.size() || to >= entries.size() || from == to) return false;
    std::swap(entries[from], entries[to]);
    return true;
}

}  // namespace orv
