// The station's settings, "SIseaded.ini" section Seaded: every key with its default, read leniently and
// written back whole. The settings folder is the working directory when it already holds "SIseaded.ini",
// else the per-user data folder ($XDG_DATA_HOME/tessil, ~/.local/share/tessil); it is also Tessil's program
// directory, where the ticket layouts ("*.spd"), "A5_Liistakule.ini" and the wave files live.
#pragma once
#include <optional>
#include <string>

#include "common/program_folder.h"

namespace orv {

inline constexpr const char* kSettingsFile = "SIseaded.ini";
inline constexpr const char* kSettingsSection = "Seaded";
inline constexpr const char* kDefaultAdvert = "Results: ask at the finish secretariat";

struct StationSettings {
    std::string server = "127.000.000.001:6001";  // Server
    bool highSpeed = false;                        // kiirelugemine: "BSM7 38400"
    bool printResults = false;                     // Tryki
    bool zarn = false;                             // SIT2Kres: open-course results
    bool autoStart = false;                        // AutoStart
    int printSpeed = 0;                            // PrintSpeed: 0 none, 1 km/h, 2 min/km
    std::string advert = kDefaultAdvert;           // Reklaam
    bool labelForStand = false;                    // LabelForStand
    bool multiChip = false;                        // EnableMultiChip
    int printer = -1;                              // Printer: printer list index
    int layout = -1;                               // Draiver: layout list index
    int com = -1;                                  // COM: port list index
    int readTime = 2000;                           // ReadTime: reply wait in milliseconds
    std::string traceFile;                         // TraceFile: frame trace of the station line, empty for none

    bool operator==(const StationSettings&) const = default;
};

// Reads the settings file; a missing file or key gives the default. Throws IniError when it cannot be read.
StationSettings LoadStationSettings(const std::string& path);
// Writes every key, keeping whatever else the file holds. Throws IniError when it cannot be written.
void SaveStationSettings(const std::string& path, const StationSettings& s);

// A stored list index: -1 or out of range selects the first entry (-1 for an empty list).
int ChoiceIndex(int stored, int count);

using SettingsDirInputs = ProgramFolderInputs;  // override_: --settings-dir

SettingsDirInputs ProcessSettingsDirInputs(const std::optional<std::string>& given = std::nullopt);
// The folder of "SIseaded.ini" (see above); not created.
std::string ChooseSettingsDir(const SettingsDirInputs& in);

}  // namespace orv
