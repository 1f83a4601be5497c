// The program settings the data module's rules read when they run (new runner and class
// defaults, display fraction lengths, course information words). The shell fills it from
// the program settings and hands it over after loading and after the settings dialog.
#pragma once
#include <string>

namespace orv {

struct DataSettings {
    std::string defCountry = "EST";            // cbDefCountry
    std::string defGroup = "1";                // leDefGroup
    int defInterval = 120;                     // seDefInterval
    std::string defStartOrder = "0123456789";  // eDefStartOrder
    std::string vacantName = "Vacant";         // leVacantName
    std::string vacantGroup = "9";             // leVacantGrp
    int timeFracLen = 0;                       // seTimeFracLen
    int splitFracLen = 0;                      // seSplitFracLen
    std::string transClimb = "Climb";          // eTransClimb
    std::string transToStart = ", To start:";  // eTransToStart
    bool controlNames = false;                 // cbControlNames
};

}  // namespace orv
