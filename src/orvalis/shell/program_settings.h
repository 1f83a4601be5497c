// The program settings of the main program: every key of the settings dialog with its
// default, loaded from the event directory's "setup.ini" (section fSetup, the keys and value
// forms the dialog stores), with the loading steps applied (old port 1024 -> 6001, empty
// vacant group -> "0", status texts into the result text table), and saved back. The
// country and club lists live in the program directory's "common" folder.
#pragma once
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/ini_file.h"
#include "orvalis/db/data_settings.h"

namespace orv {

// One "key=value" line of the country, club and favourite lists.
using KeyValueList = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kSetupSection = "fSetup";
inline constexpr const char* kSetupFileName = "setup.ini";

struct ProgramSettings {
    // "Setup" page
    int seTimeFracLen = 0;   // 0..2
    int seSplitFracLen = 0;  // 0..2
    int seStartFracLen = 0;  // 0..2
    std::string leVacantName = "Vacant";
    std::string cbDefCountry = "EST";  // the code; stored as its index in the country list
    std::string leVacantGrp = "9";
    std::string leDefGroup = "1";
    int seDefInterval = 120;
    std::string eDefStartOrder = "0123456789";
    bool cbSI_FinishTime = false;
    bool cbSI_CheckCourse = true;
    bool cbSI_StartPunch = false;
    int se_SIPenaltySec = 300;
    int sePenaltyProcent = 50;  // 0..100
    std::string eRankClassListFile;
    // "Server" page
    int seServerDataIn = 6001;  // 1024..9999
    bool cbSendToClient = false;
    int seMaxConnections = 6;  // 1..100
    bool cbSendToServer = false;
    std::string eServerAddressPort;
    int seWebServicePort = 8081;  // 1025..9999
    int seServerLockWait = 30;      // seconds a write waits for a busy database, 1..3600
    int seServerIntroTimeout = 30;  // seconds a new client has to introduce itself, 1..3600
    int seServerLogSizeMB = 10;     // cap of the server's log file, 1..100000
    std::string eServerAllowed;     // allowed client addresses, "," between; empty = everyone
    // "Lists" page (own files)
    KeyValueList vleCountrys;
    KeyValueList vleClubs;
    // "Reports, results" page
    std::string eResultHeader;
    bool cbResInTable = false;
    bool cbNoMinutClass = false;
    bool cbNoTotal = false;
    bool cbSplits = false;
    bool cbControlNames = false;
    bool cbSplitPosLen = true;
    // "Translations" page
    std::string eTransToStart = ", To start:";
    std::string eTransOOB = "OOB";
    std::string eTransDNF = "DNF";
    std::string eTransMP = "MP";
    std::string eTransOT = "OT";
    std::string eTransDQ = "DQ";
    std::string eTransDNS = "DNS";
    std::string eTransClimb = "Climb";
    // "Headers"
    std::string eTransTotal = "Total";
    std::string eTransDayResult = "Race result";
    std::string eTransIndex = "Index";
    std::string eTransSplits = "Splits";
    std::string eTransResults = "Results";
    // "Special" page
    bool rbAnalClass = true;
    bool rbAnalCourse = false;
    int seAnalDiff = 10;
    int seAnalPercent = 50;  // 0..100
    bool cbAnalAbs = true;
    bool cbRunnerDetails = false;
    int rgRunnerPageID = 0;  // 0 Number, 1 CodeNR, 2 CodeStr
    // "Files" page: the code page of 8-bit text files read and written (an iconv name) and the
    // federation's competitor list service.
    std::string eTextCodePage = "CP1257";
    std::string eOnlineService = "https://www.orienteerumine.ee/eteenused/eolservice.php";

    // The codes of the country list, in order: the choices of cbDefCountry.
    std::vector<std::string> CountryChoices() const;

    // Loads from eventDir's "setup.ini" and programDir's "common" lists, applying the
    // loading steps (including the status texts). Missing files leave the defaults.
    // Throws IniError when a file exists but cannot be read.
    static ProgramSettings Load(const std::string& eventDir, const std::string& programDir);
    // Reads the fSetup section of an ini store over the current values (no list files).
    void ReadFrom(const IniFile& ini);
    // Writes the fSetup section (replacing it) into an ini store.
    void WriteTo(IniFile& ini) const;
    // Saves "setup.ini" (keeping its other sections) and the two list files; applies the
    // status texts again. Throws IniError.
    void Save(const std::string& eventDir, const std::string& programDir) const;
    // Puts the status texts 2..7 into the result text table.
    void ApplyStatusTexts() const;
    // The values the data module's rules read.
    DataSettings ToDataSettings() const;
};

// The plain keys of the settings table with the member each one fills; ints carry their
// allowed range. The settings dialog walks the same tables, so a key lives in one place.
struct IntSettingKey {
    const char* key;
    int ProgramSettings::*field;
    int min, max;
};
struct BoolSettingKey {
    const char* key;
    bool ProgramSettings::*field;
};
struct TextSettingKey {
    const char* key;
    std::string ProgramSettings::*field;
};
std::span<const IntSettingKey> IntSettingKeys();
std::span<const BoolSettingKey> BoolSettingKeys();
std::span<const TextSettingKey> TextSettingKeys();

// Reads a "key=value" list file; a missing file gives an empty list. Throws IniError.
KeyValueList LoadKeyValueFile(const std::string& path);
// Writes a "key=value" list file (temporary file + rename). Throws IniError.
void SaveKeyValueFile(const std::string& path, const KeyValueList& list);

}  // namespace orv
