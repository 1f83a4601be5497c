// The program and event settings that shape the list pages, and where the pages go.
#pragma once
#include <map>
#include <string>

#include "common/clock.h"

namespace orv {

// Which runner field identifies a runner's detail page (`rgRunnerPageID`).
enum class RunnerPageId : int { Number = 0, CodeNr = 1, CodeStr = 2 };

struct ReportSettings {
    std::string resultHeader;  // `eResultHeader`: template path, "NON" = none
    bool resInTable = false;   // `cbResInTable`
    int timeFracLen = 0;       // `seTimeFracLen` 0..2
    int startFracLen = 0;      // `seStartFracLen` 0..2
    int splitFracLen = 0;      // `seSplitFracLen` 0..2
    bool splitPosLen2 = true;  // `cbSplitPosLen`
    bool splits = false;       // `cbSplits`
    bool noTotal = false;      // `cbNoTotal`
    bool controlNames = false; // `cbControlNames`
    bool noMinuteClass = false;  // `cbNoMinutClass`
    bool runnerDetails = false;  // `cbRunnerDetails`
    RunnerPageId runnerPageId = RunnerPageId::Number;  // `rgRunnerPageID`
    std::string vacantName = "Vacant";          // `leVacantName`
    std::string transResults = "Results";       // `eTransResults`
    std::string transDayResult = "Race result"; // `eTransDayResult`
    std::string transTotal = "Total";           // `eTransTotal`
    std::string transSplits = "Splits";         // `eTransSplits`
    std::string transIndex = "Index";           // `eTransIndex`
    std::map<std::string, std::string> countries;  // `vleCountrys`: code -> name
    std::string eventName;  // event settings `eEventName`
    std::string eventDate;  // event settings `eEventDate`

    // The country's name for a code of the country list; empty when the code is not listed.
    std::string CountryName(const std::string& code) const;
};

// The folders and the clock of a report run.
struct ReportPlace {
    std::string eventDir;
    std::string programDir;  // holds "common/style.css" and "common/style_p.css"
    const Clock* clock = &SystemClock::Instance();

    std::string ResultsDir() const;  // event directory + "results"
    std::string WebDir() const;      // event directory + "web"
    // Creates the folder when missing and then copies the two style sheets from the program
    // directory's "common" folder into it (an existing copy is kept, a failed copy ignored).
    void EnsureFolder(const std::string& dir) const;
};

// The credit line at the foot of every page.
inline constexpr const char* kCreditLine = "Orvalis result service";

}  // namespace orv
