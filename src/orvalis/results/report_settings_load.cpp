// The list pages' settings taken from the loaded program and event settings.
#include "orvalis/results/report_settings_load.h"

#include <filesystem>

namespace orv {

// Copies each list setting field by field from the program settings; only the event name and date
// come from the event settings.
ReportSettings ReportSettingsFrom(const ProgramSettings& ps, const EventSettings& es, const std::string& programDir) {
    ReportSettings s;
    s.resultHeader = ps.eResultHeader;
    // An empty template path is replaced by the shipped header only when that file exists;
    // otherwise it stays empty.
    if (s.resultHeader.empty()) {
        // No template chosen yet: the example template of the program directory.
        const std::string shipped = programDir + "/common/report_header.htm";
        if (std::filesystem::exists(shipped)) s.resultHeader = shipped;
    }
    s.resInTable = ps.cbResInTable;
    s.timeFracLen = ps.seTimeFracLen;
    s.startFracLen = ps.seStartFracLen;
    s.splitFracLen = ps.seSplitFracLen;
    s.splitPosLen2 = ps.cbSplitPosLen;
    s.splits = ps.cbSplits;
    s.noTotal = ps.cbNoTotal;
    s.controlNames = ps.cbControlNames;
    s.noMinuteClass = ps.cbNoMinutClass;
    s.runnerDetails = ps.cbRunnerDetails;
    // An index outside 0..2 falls back to 0, so 5 or -1 yields RunnerPageId::Number and the cast
    // never sees a value outside the enum.
    s.runnerPageId = static_cast<RunnerPageId>(ps.rgRunnerPageID >= 0 && ps.rgRunnerPageID <= 2 ? ps.rgRunnerPageID : 0);
    s.vacantName = ps.leVacantName;
    s.transResults = ps.eTransResults;
    s.transDayResult = ps.eTransDayResult;
    s.transTotal = ps.eTransTotal;
    s.transSplits = ps.eTransSplits;
    s.transIndex = ps.eTransIndex;
    // map::emplace keeps the name already stored for a code, so a code repeated in the list does
    // not overwrite its first name.
    for (const auto& [code, name] : ps.vleCountrys) s.countries.emplace(code, name);
    s.eventName = es.eEventName;
    s.eventDate = es.eEventDate;
    return s;
}

}  // namespace orv
