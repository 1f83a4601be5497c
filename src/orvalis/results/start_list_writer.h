// Start lists: by class (report 0), by class over all races (1), by club (2), by course (3),
// all classes in one list (7), and the start-clock ("minute") lists 4, 5 and 6.
#pragma once
#include <string>
#include <vector>

#include "orvalis/results/report_columns.h"
#include "orvalis/results/report_data.h"
#include "orvalis/results/report_settings.h"

namespace orv {

struct StartListOptions {
    int report = 0;  // 0..7
    std::vector<std::string> classes;
    std::vector<ReportColumn> columns;  // the 13 start columns, in their fixed order
    bool shortTime = false;             // "HH:MM" instead of "HH:MM:SS"
    bool pageBreaks = false;
    bool linkToDetail = false;
    int day = 1;   // the current race
    int days = 1;  // races of the event
};

// Writes "_startlist" + report + ".htm" in the results folder and returns its path.
// Throws ResultsError (missing header template, report number outside 0..7).
std::string WriteStartList(ReportData& data, const ReportSettings& settings, const ReportPlace& place,
                           const StartListOptions& options);

// The minute lists 4, 5 and 6 of the current race (no header template).
std::string WriteMinuteList(ReportData& data, const ReportSettings& settings, const ReportPlace& place,
                            const StartListOptions& options);

// Start time as clock time: start + the race's zero time, less a day when it reaches 24 h;
// -1 when the start is negative or above 100000000.
int StartClockTime(int start, int zero);

}  // namespace orv
