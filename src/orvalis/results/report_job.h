// The report dialog's OK: the chosen start list, minute list, result, split or total list,
// or the HTML index, written through the list writers from the dialog's field list and
// options. Returns the page to show.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "orvalis/results/report_data.h"
#include "orvalis/results/report_form.h"
#include "orvalis/results/report_settings.h"

namespace orv {

struct ReportRequest {
    std::string kind = "Results";  // "Start" or "Results"
    std::vector<std::string> classes;
    std::vector<FieldEntry> entries;
    ReportFormOptions options;
    int startReport = 0;   // rgStartReport 0..7
    int resultsKind = 0;   // rgResults: 0 Results, 1 Splits, 2 Races total, 3 HTML
    bool prizes = false;   // "List for prizegiving"
    bool linkToDetail = false;
    int day = 1;
    int days = 1;
};

// Why the request cannot be written (a list with columns but none ticked); nullopt when it can.
std::optional<std::string> RefusedRequest(const ReportRequest& request);

// Writes the list; the path of the page to show (the first written page, "index.htm" for
// the HTML index). Throws ResultsError (missing header template, bad choice, no ticked
// column for a list that has columns).
std::string WriteRequestedReport(ReportData& data, const ReportSettings& settings, const ReportPlace& place,
                                 const ReportRequest& request);

}  // namespace orv
