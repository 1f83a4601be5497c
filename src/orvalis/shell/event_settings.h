// The event's own settings: "event.ini" with the number of races and the current race
// (section EventSetup, keys Days and ActiveDay) and the event texts of the event dialog
// (section fEventSetup), and the favourite class groups of "ClassGrp.txt".
#pragma once
#include <string>

#include "orvalis/shell/program_settings.h"

namespace orv {

inline constexpr const char* kEventIniFileName = "event.ini";
inline constexpr const char* kClassGroupsFileName = "ClassGrp.txt";

struct EventSettings {
    int days = 0;       // Days: number of races; 0 while the event is new
    int activeDay = 1;  // ActiveDay: the race chosen in the main window
    std::string eEventName, eOrganizer, eEventHomepage, eEventID, eEventPlace, eEventDate;
    KeyValueList vleClassGroups;  // favourite groups: name -> "class;class;"

    // Loads "event.ini" and "ClassGrp.txt" of the event directory; missing files give the
    // defaults. Throws IniError.
    static EventSettings Load(const std::string& eventDir);
    // Saves "event.ini" (keeping other sections and keys) and "ClassGrp.txt". Throws IniError.
    void Save(const std::string& eventDir) const;
    // Stores only Days and ActiveDay (the main window at start and on close).
    void SaveRaces(const std::string& eventDir) const;
};

}  // namespace orv
