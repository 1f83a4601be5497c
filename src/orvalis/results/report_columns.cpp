// Column tables of the result and start lists and the column list text.
#include "orvalis/results/report_columns.h"

#include <algorithm>
#include <cctype>

#include "common/lenient_int.h"
#include "common/text_trim.h"
#include "common/utf8.h"
#include "orvalis/results/result_record.h"

namespace orv {

namespace {

// Compares byte by byte after std::tolower, with equal sizes required first; the cast to unsigned
// char keeps bytes above 0x7F out of the negative range that std::tolower does not accept.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Each column's id is its index in this table, and the table follows ResultColumnId order (Pos. is
// 0, -time is kColBehind 13, Organisation is 20). A reordered table would give columns the wrong
// identities.
std::vector<ReportColumn> DefaultResultColumns(bool ticked) {
    static const std::pair<const char*, int> kDefaults[kResultColumnCount] = {
        {"Pos.", 5},     {"Nr", 5},      {"Name", 25},    {"Club", 15},     {"Ctr", 3},      {"Country", 12},
        {"Code#", 5},    {"CodeStr", 8}, {"ChipNr", 8},   {"Class", 5},     {"CourseNr", 4}, {"StartTime", 8},
        {"Result", 9},   {"-time", 8},   {"PosCl.", 5},   {"Pos.Grp", 4},   {"Penalty", 8},  {"Points", 4},
        {"Race", 11},    {"Splits", 11}, {"Organisation", 10}};
    std::vector<ReportColumn> out;
    for (int i = 0; i < kResultColumnCount; ++i) out.push_back({kDefaults[i].first, kDefaults[i].second, ticked, i});
    return out;
}

// The table follows StartColumnId order, so index i is column i (Organisation 5, -time kStBehind
// 12).
std::vector<ReportColumn> DefaultStartColumns(bool ticked) {
    static const std::pair<const char*, int> kDefaults[kStartColumnCount] = {
        {"Nr", 5},    {"Name", 30},   {"Club", 20},   {"Ctr", 3},      {"Country", 15},   {"Organisation", 10},
        {"Code#", 5}, {"CodeStr", 8}, {"ChipNr", 8},  {"Class", 5},    {"CourseNr", 4},   {"StartTime", 8},
        {"-time", 8}};
    std::vector<ReportColumn> out;
    for (int i = 0; i < kStartColumnCount; ++i) out.push_back({kDefaults[i].first, kDefaults[i].second, ticked, i});
    return out;
}

// A width of -1 means no "/" was given, and callers keep their own width then. "Name/30" gives
// name "Name" and width 30, while "Name" gives width -1. With no slash, substr(0, npos) takes the
// whole entry as the name.
ReportColumn ParseColumnEntry(std::string_view entry) {
    ReportColumn c;
    const size_t slash = entry.find('/');
    c.name = Trim(entry.substr(0, slash));
    c.width = slash == std::string_view::npos ? -1 : LenientInt(entry.substr(slash + 1));
    return c;
}

// The loop runs while pos <= size, so the text after the last comma is still read. A missing comma
// becomes list.size(), which ends the loop with pos = size + 1. "Name/30,,Club" yields "Name/30",
// an empty entry that is skipped, and "Club". An empty list yields only the unticked defaults.
std::vector<ReportColumn> ColumnsFromList(std::string_view list, const std::vector<ReportColumn>& defaults) {
    std::vector<ReportColumn> out;
    std::vector<bool> used(defaults.size(), false);
    size_t pos = 0;
    while (pos <= list.size()) {
        const size_t comma = std::min(list.find(',', pos), list.size());
        const std::string_view entry = list.substr(pos, comma - pos);
        pos = comma + 1;
        if (Trim(entry).empty()) continue;
        const ReportColumn parsed = ParseColumnEntry(entry);
        auto it = std::find_if(defaults.begin(), defaults.end(),
                               [&](const ReportColumn& d) { return SameName(d.name, parsed.name); });
        if (it == defaults.end()) throw ResultsError("Unknown column: " + parsed.name);
        ReportColumn c = *it;
        c.ticked = true;
        // Only a given width replaces the default; the -1 of an entry without "/" keeps it.
        if (parsed.width >= 0) c.width = parsed.width;
        used[it - defaults.begin()] = true;
        out.push_back(c);
    }
    // The columns that were not named follow, unticked, in default order.
    for (size_t i = 0; i < defaults.size(); ++i)
        if (!used[i]) {
            ReportColumn c = defaults[i];
            c.ticked = false;
            out.push_back(c);
        }
    return out;
}

// Only widens, never narrows: the width becomes at least the Utf8Length of the name, plus extra
// for ids in extraFor. With extra 1, "StartTime" (width 8) needs 9 + 1, so it gets 10. "Country"
// (width 12, needs 7) keeps 12. Unticked and skipped columns are left as they are.
std::vector<ReportColumn> FitHeaders(std::vector<ReportColumn> columns, const std::vector<int>& skip,
                                     const std::vector<int>& extraFor, int extra) {
    auto listed = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    for (ReportColumn& c : columns) {
        if (!c.ticked || listed(skip, c.id)) continue;
        const int need = static_cast<int>(Utf8Length(c.name)) + (listed(extraFor, c.id) ? extra : 0);
        c.width = std::max(c.width, need);
    }
    return columns;
}

}  // namespace orv
