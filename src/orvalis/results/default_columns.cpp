// Default columns of the lists and the refusal of a list without columns.
#include "orvalis/results/default_columns.h"

#include <algorithm>
#include <set>

namespace orv {

// The kinds "splits", "total" and "index" each pick their own list; "results" and any other kind,
// including an unknown one, keep the first list.
std::vector<ReportColumn> DefaultResultListColumns(const std::string& listKind) {
    std::string list = "Pos.,Nr,Name,Club,Result,-time";
    if (listKind == "splits") list = "Pos.,Name,Result,Splits";
    if (listKind == "total") list = "Pos.,Nr,Name,Club,Race,Result";
    if (listKind == "index") list = "Pos.,Nr,Name,Club,Result,-time,Splits";
    return ColumnsFromList(list, DefaultResultColumns(false));
}

std::vector<ReportColumn> DefaultStartListColumns(int report) {
    std::vector<ReportColumn> cols = DefaultStartColumns(false);
    // The id constants index the vector directly, so this relies on DefaultStartColumns placing
    // each column at the position of its id.
    for (int id : {kStNr, kStName, kStClub, kStStartTime}) cols[id].ticked = true;
    if (report == 0) cols[kStBehind].ticked = true;
    if (report == 2 || report == 3 || report == 7) cols[kStClass].ticked = true;
    return cols;
}

std::vector<FieldEntry> StartingFieldEntries(const std::string& kind) {
    std::vector<FieldEntry> entries = DefaultFieldEntries(kind);
    // When DefaultFieldEntries already ticks an entry, the entries come back as it made them;
    // otherwise the default columns are ticked.
    TickDefaultsWhenNoneTicked(entries, kind);
    return entries;
}

bool AnyColumnTicked(const std::vector<ReportColumn>& columns) {
    return std::any_of(columns.begin(), columns.end(), [](const ReportColumn& c) { return c.ticked; });
}

bool AnyEntryTicked(const std::vector<FieldEntry>& entries) {
    return std::any_of(entries.begin(), entries.end(), [](const FieldEntry& e) { return e.ticked; });
}

bool TickDefaultsWhenNoneTicked(std::vector<FieldEntry>& entries, const std::string& kind) {
    if (AnyEntryTicked(entries)) return false;
    // "Start" takes the class start list (report 0); every other kind, "Results" included, takes
    // the plain result list.
    const std::vector<ReportColumn> defaults =
        kind == "Start" ? DefaultStartListColumns(0) : DefaultResultListColumns("results");
    // Columns are matched by id, not by name or position, so a renamed or reordered entry still
    // gets its tick.
    std::set<int> ticked;
    for (const ReportColumn& c : defaults)
        if (c.ticked) ticked.insert(c.id);
    // Every entry is set, so an entry whose id is not among the default ticks ends up unticked.
    for (FieldEntry& e : entries) e.ticked = ticked.count(e.id) > 0;
    return true;
}

std::string TickedColumnNames(const std::vector<ReportColumn>& columns) {
    std::string out;
    for (const ReportColumn& c : columns)
        if (c.ticked) out += (out.empty() ? "" : ", ") + c.name;
    return out;
}

}  // namespace orv
