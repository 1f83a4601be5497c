// The HTML index of the web folder: "index.htm" with a row of links per class, then the day
// result pages, the split pages (when split times are on) and the total page.
#pragma once
#include <string>
#include <vector>

#include "orvalis/results/result_list_writer.h"

namespace orv {

// options.day is the current race N; classes, columns and the filter choices are used for
// every page. Returns the paths written, "index.htm" first. Throws ResultsError.
std::vector<std::string> WriteIndexPages(ReportData& data, const ReportSettings& settings, const ReportPlace& place,
                                         const ResultListOptions& options);

}  // namespace orv
