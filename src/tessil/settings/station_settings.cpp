// SIseaded.ini reading and writing, and the choice of its folder.
#include "tessil/settings/station_settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "common/ini_file.h"

namespace orv {

namespace fs = std::filesystem;

// d holds the defaults each key falls back to. printSpeed is clamped to 0..2, the SpeedOption
// range. readTime outside 100..60000 ms is reset to the default rather than clamped: 50 or 70000
// both become 2000. Printer, layout and com are not checked here; ChoiceIndex checks them against
// their lists.
StationSettings LoadStationSettings(const std::string& path) {
    const IniFile ini = IniFile::Load(path);
    const char* s = kSettingsSection;
    StationSettings d;
    StationSettings out;
    out.server = ini.GetString(s, "Server", d.server);
    out.highSpeed = ini.GetBool(s, "kiirelugemine", d.highSpeed);
    out.printResults = ini.GetBool(s, "Tryki", d.printResults);
    out.zarn = ini.GetBool(s, "SIT2Kres", d.zarn);
    out.autoStart = ini.GetBool(s, "AutoStart", d.autoStart);
    out.printSpeed = std::clamp(ini.GetInt(s, "PrintSpeed", d.printSpeed), 0, 2);
    out.advert = ini.GetString(s, "Reklaam", d.advert);
    out.labelForStand = ini.GetBool(s, "LabelForStand", d.labelForStand);
    out.multiChip = ini.GetBool(s, "EnableMultiChip", d.multiChip);
    out.printer = ini.GetInt(s, "Printer", d.printer);
    out.layout = ini.GetInt(s, "Draiver", d.layout);
    out.com = ini.GetInt(s, "COM", d.com);
    out.readTime = ini.GetInt(s, "ReadTime", d.readTime);
    if (out.readTime < 100 || out.readTime > 60000) out.readTime = d.readTime;
    out.traceFile = ini.GetString(s, "TraceFile", d.traceFile);
    return out;
}

// The existing file is loaded first, so keys and sections not written here survive. The key names
// must stay the same as in LoadStationSettings.
void SaveStationSettings(const std::string& path, const StationSettings& v) {
    IniFile ini = IniFile::Load(path);
    const char* s = kSettingsSection;
    ini.Set(s, "Server", v.server);
    ini.SetBool(s, "kiirelugemine", v.highSpeed);
    ini.SetBool(s, "Tryki", v.printResults);
    ini.SetBool(s, "SIT2Kres", v.zarn);
    ini.SetBool(s, "AutoStart", v.autoStart);
    ini.SetInt(s, "PrintSpeed", v.printSpeed);
    ini.Set(s, "Reklaam", v.advert);
    ini.SetBool(s, "LabelForStand", v.labelForStand);
    ini.SetBool(s, "EnableMultiChip", v.multiChip);
    ini.SetInt(s, "Printer", v.printer);
    ini.SetInt(s, "Draiver", v.layout);
    ini.SetInt(s, "COM", v.com);
    ini.SetInt(s, "ReadTime", v.readTime);
    ini.Set(s, "TraceFile", v.traceFile);
    ini.Save(path);
}

// For example, (-1, 3) gives 0, (5, 3) gives 0, (2, 3) gives 2, and any stored value with count 0
// gives -1.
int ChoiceIndex(int stored, int count) {
    if (count <= 0) return -1;
    return stored < 0 || stored >= count ? 0 : stored;
}

SettingsDirInputs ProcessSettingsDirInputs(const std::optional<std::string>& given) {
    return ProcessProgramFolderInputs(given);
}

// A folder qualifies when it holds SIseaded.ini as a regular file. The error_code form makes a
// failed check count as absent instead of throwing.
std::string ChooseSettingsDir(const SettingsDirInputs& in) {
    return ChooseProgramFolder(in, "tessil", [](const std::string& dir) {
        std::error_code ec;
        return fs::is_regular_file(fs::path(dir) / kSettingsFile, ec);
    });
}

}  // namespace orv
