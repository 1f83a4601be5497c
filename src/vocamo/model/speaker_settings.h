// Vocamo's settings: "speaker.ini", section "Seaded", read once at start and never written.
// The file lives in the speaker's program directory: "--program-dir DIR" when given, else
// the working directory when it holds "speaker.ini", else $XDG_DATA_HOME/vocamo
// (~/.local/share/vocamo). A missing file or section gives every default.
#pragma once
#include <optional>
#include <string>

#include "common/ini_file.h"
#include "common/program_folder.h"

namespace orv {

inline constexpr const char* kSettingsFile = "speaker.ini";
inline constexpr const char* kSettingsSection = "Seaded";

struct SpeakerSettings {
    std::string serverIp = "127.0.0.1";
    std::string port = "6001";
    bool push = false;
    bool countryInLists = false;   // RiikProtokollis
    int fontSize = 14;             // FondiSuurus
    int gridFontSize = 12;         // FondiSuurusGrid
    bool totalsMode = false;       // JooksevSummana
    int bestCount = 8;             // JooksevParimaid (one byte)
    int classOpenPage = 0;         // KlassiAvamiselTabIndiv
    int relayOpenPage = 0;         // KlassiAvamiselTabTeade
    bool clockReminder = true;     // AjaKontrolliMeeldetuletus
    int tickSeconds = 0;           // UuendaTabelit
    bool relayTimeAsSum = true;    // VahetuseAegSummana
    int language = 0;              // VormiKeel: 0 Estonian, 1 English
    bool debug = false;
};

SpeakerSettings ReadSpeakerSettings(const IniFile& ini);

// Where "speaker.ini" is looked for (see above).
using SpeakerDirInputs = ProgramFolderInputs;
SpeakerDirInputs ProcessSpeakerDirInputs(const std::optional<std::string>& override_);
std::string ChooseSpeakerDir(const SpeakerDirInputs& in);

}  // namespace orv
