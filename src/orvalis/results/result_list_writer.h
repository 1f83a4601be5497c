// The result list pages: the result list of a day, the split list, the multi-day total list
// and the split pages of the HTML index (one per class), in the preformatted or the table
// layout, with class blocks, navigation links, filters and the runner details file.
#pragma once
#include <string>
#include <vector>

#include "orvalis/results/report_columns.h"
#include "orvalis/results/report_data.h"
#include "orvalis/results/report_settings.h"
#include "orvalis/results/result_record.h"
#include "orvalis/results/sort_results.h"

namespace orv {

struct ResultListOptions {
    ListMode mode = ListMode::Results;
    std::vector<std::string> classes;
    std::vector<ReportColumn> columns;
    bool web = false;  // a page of the HTML index
    int day = 1;
    bool pageBreaks = false;
    GroupBy by = GroupBy::Class;
    bool allResults = false;    // "All results"
    bool limit = false;         // "First"
    int first = 0;
    bool prizes = false;        // "List for prizegiving"
    bool subResult = false;     // "Only result level"
    int level = 0;
    bool linkToDetail = false;  // "Link to detail"
};

// Writes the list and returns the paths of the written files (split pages: one per class
// with runners). Throws ResultsError (missing header template, limits of the result list).
std::vector<std::string> WriteResultList(ReportData& data, const ReportSettings& settings, const ReportPlace& place,
                                         const ResultListOptions& options);

// The runner's detail page identifier by the settings' choice.
std::string RunnerPageKey(const RunnerInfo& runner, RunnerPageId id);

// "2026-12-13 14:05:09" for the page footers.
std::string FooterStamp(const Clock& clock);

// Percent-encodes a text for use inside a link address.
std::string UrlEncode(std::string_view text);

}  // namespace orv
