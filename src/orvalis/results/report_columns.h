// The columns of result and start lists: identities, default names and widths, and the
// column list text of the command line ("Pos.,Nr,Name/30,Club,Result,-time").
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Result list column identities.
enum ResultColumnId : int {
    kColPos = 0, kColNr, kColName, kColClub, kColCtr, kColCountry, kColCode, kColCodeStr, kColChipNr, kColClass,
    kColCourse, kColStartTime, kColResult, kColBehind, kColPosClass, kColPosGroup, kColPenalty, kColPoints,
    kColRace, kColSplits, kColOrganisation, kResultColumnCount
};

// Start list columns, always in this order.
enum StartColumnId : int {
    kStNr = 0, kStName, kStClub, kStCtr, kStCountry, kStOrganisation, kStCode, kStCodeStr, kStChipNr, kStClass,
    kStCourse, kStStartTime, kStBehind, kStartColumnCount
};

struct ReportColumn {
    std::string name;
    int width = 0;
    bool ticked = false;
    int id = 0;
};

// The 21 result columns (or 13 start columns) with their default names and widths.
std::vector<ReportColumn> DefaultResultColumns(bool ticked);
std::vector<ReportColumn> DefaultStartColumns(bool ticked);

// An entry text "name/width": the name before the first "/", the width after it (0 when it
// is not a number, and the default width when there is no "/").
ReportColumn ParseColumnEntry(std::string_view entry);

// A comma list of column names with optional widths, matched against the defaults by name
// (case-insensitive): the named columns, ticked, in the order given, then the others
// unticked. Throws ResultsError naming an unknown column.
std::vector<ReportColumn> ColumnsFromList(std::string_view list, const std::vector<ReportColumn>& defaults);

// The columns with every ticked column at least as wide as its header text plus `extra`
// characters for the columns listed in `extraFor` (a race digit after "StartTime"); ids in
// `skip` keep their width (columns whose header is not their name).
std::vector<ReportColumn> FitHeaders(std::vector<ReportColumn> columns, const std::vector<int>& skip = {},
                                     const std::vector<int>& extraFor = {}, int extra = 0);

}  // namespace orv
