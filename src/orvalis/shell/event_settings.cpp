// "event.ini" and "ClassGrp.txt" of the event directory.
#include "orvalis/shell/event_settings.h"

#include "common/ini_file.h"
#include "orvalis/db/event_database.h"

namespace orv {

namespace {

constexpr const char* kRaces = "EventSetup";
constexpr const char* kDialog = "fEventSetup";

struct TextKey {
    const char* key;
    // Pointer to the EventSettings string member that this ini key fills.
    std::string EventSettings::*field;
};
// One table drives both Load and Save, so a text key added here is read and written alike.
const TextKey kTextKeys[] = {
    {"eEventName", &EventSettings::eEventName},         {"eOrganizer", &EventSettings::eOrganizer},
    {"eEventHomepage", &EventSettings::eEventHomepage}, {"eEventID", &EventSettings::eEventID},
    {"eEventPlace", &EventSettings::eEventPlace},       {"eEventDate", &EventSettings::eEventDate},
};

}  // namespace

EventSettings EventSettings::Load(const std::string& eventDir) {
    EventSettings s;
    IniFile ini = IniFile::Load(JoinPath(eventDir, kEventIniFileName));
    // Defaults when the key is missing: Days 0 marks a new event, ActiveDay 1.
    s.days = ini.GetInt(kRaces, "Days", 0);
    s.activeDay = ini.GetInt(kRaces, "ActiveDay", 1);
    // Each field's current value, empty for a fresh struct, is the default for a missing key.
    for (const TextKey& k : kTextKeys) s.*k.field = ini.GetString(kDialog, k.key, s.*k.field);
    s.vleClassGroups = LoadKeyValueFile(JoinPath(eventDir, kClassGroupsFileName));
    return s;
}

void EventSettings::SaveRaces(const std::string& eventDir) const {
    const std::string path = JoinPath(eventDir, kEventIniFileName);
    // Loads the existing file first so that sections and keys other than the two written here are
    // kept.
    IniFile ini = IniFile::Load(path);
    ini.SetInt(kRaces, "Days", days);
    ini.SetInt(kRaces, "ActiveDay", activeDay);
    ini.Save(path);
}

void EventSettings::Save(const std::string& eventDir) const {
    const std::string path = JoinPath(eventDir, kEventIniFileName);
    IniFile ini = IniFile::Load(path);
    ini.SetInt(kRaces, "Days", days);
    ini.SetInt(kRaces, "ActiveDay", activeDay);
    for (const TextKey& k : kTextKeys) ini.Set(kDialog, k.key, this->*k.field);
    ini.Save(path);
    // ClassGrp.txt is written only after event.ini saved, so a failing ini save leaves it
    // untouched.
    SaveKeyValueFile(JoinPath(eventDir, kClassGroupsFileName), vleClassGroups);
}

}  // namespace orv
