// Loading and saving of the program settings, with the loading steps of the settings dialog.
#include "orvalis/shell/program_settings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/replace_file.h"
#include "common/status_text.h"
#include "orvalis/db/event_database.h"

namespace orv {

namespace {

constexpr const char* S = kSetupSection;

using P = ProgramSettings;
// The largest int value; a range of -kNoLimit..kNoLimit lets the clamp in ReadFrom pass almost
// every stored value unchanged.
constexpr int kNoLimit = 0x7fffffff;

// Each entry holds the key, the member it fills and an inclusive range. The range is applied only
// when reading; WriteTo stores whatever the member holds.
const IntSettingKey kIntKeys[] = {
    {"seTimeFracLen", &P::seTimeFracLen, 0, 2},
    {"seSplitFracLen", &P::seSplitFracLen, 0, 2},
    {"seStartFracLen", &P::seStartFracLen, 0, 2},
    {"seDefInterval", &P::seDefInterval, -kNoLimit, kNoLimit},
    {"se_SIPenaltySec", &P::se_SIPenaltySec, -kNoLimit, kNoLimit},
    {"sePenaltyProcent", &P::sePenaltyProcent, 0, 100},
    {"seServerDataIn", &P::seServerDataIn, 1024, 9999},
    {"seMaxConnections", &P::seMaxConnections, 1, 100},
    {"seWebServicePort", &P::seWebServicePort, 1025, 9999},
    {"seServerLockWait", &P::seServerLockWait, 1, 3600},
    {"seServerIntroTimeout", &P::seServerIntroTimeout, 1, 3600},
    {"seServerLogSizeMB", &P::seServerLogSizeMB, 1, 100000},
    {"seAnalDiff", &P::seAnalDiff, -kNoLimit, kNoLimit},
    {"seAnalPercent", &P::seAnalPercent, 0, 100},
    {"rgRunnerPageID", &P::rgRunnerPageID, -1, 2},
};

// Bool keys carry no range; GetBool decides which stored forms count as true.
const BoolSettingKey kBoolKeys[] = {
    {"cbSI_FinishTime", &P::cbSI_FinishTime}, {"cbSI_CheckCourse", &P::cbSI_CheckCourse},
    {"cbSI_StartPunch", &P::cbSI_StartPunch}, {"cbSendToClient", &P::cbSendToClient},
    {"cbSendToServer", &P::cbSendToServer},   {"cbResInTable", &P::cbResInTable},
    {"cbNoMinutClass", &P::cbNoMinutClass},   {"cbNoTotal", &P::cbNoTotal},
    {"cbSplits", &P::cbSplits},               {"cbControlNames", &P::cbControlNames},
    {"cbSplitPosLen", &P::cbSplitPosLen},     {"rbAnalClass", &P::rbAnalClass},
    {"rbAnalCourse", &P::rbAnalCourse},       {"cbAnalAbs", &P::cbAnalAbs},
    {"cbRunnerDetails", &P::cbRunnerDetails},
};

// Text keys are copied as stored, with no range or check.
const TextSettingKey kTextKeys[] = {
    {"leVacantName", &P::leVacantName},
    {"leVacantGrp", &P::leVacantGrp},
    {"leDefGroup", &P::leDefGroup},
    {"eDefStartOrder", &P::eDefStartOrder},
    {"eRankClassListFile", &P::eRankClassListFile},
    {"eServerAddressPort", &P::eServerAddressPort},
    {"eServerAllowed", &P::eServerAllowed},
    {"eResultHeader", &P::eResultHeader},
    {"eTransToStart", &P::eTransToStart},
    {"eTransOOB", &P::eTransOOB},
    {"eTransDNF", &P::eTransDNF},
    {"eTransMP", &P::eTransMP},
    {"eTransOT", &P::eTransOT},
    {"eTransDQ", &P::eTransDQ},
    {"eTransDNS", &P::eTransDNS},
    {"eTransClimb", &P::eTransClimb},
    {"eTransTotal", &P::eTransTotal},
    {"eTransDayResult", &P::eTransDayResult},
    {"eTransIndex", &P::eTransIndex},
    {"eTransSplits", &P::eTransSplits},
    {"eTransResults", &P::eTransResults},
    {"eTextCodePage", &P::eTextCodePage},
    {"eOnlineService", &P::eOnlineService},
};

// Builds programDir/common/name; Load and Save both use it, so the list files are read and written
// at the same paths.
std::string CommonFile(const std::string& programDir, const char* name) {
    return JoinPath(JoinPath(programDir, "common"), name);
}

}  // namespace

// The settings dialog walks these same arrays, so a key added to a table is loaded, saved and
// shown without a second list.
std::span<const IntSettingKey> IntSettingKeys() { return kIntKeys; }
std::span<const BoolSettingKey> BoolSettingKeys() { return kBoolKeys; }
std::span<const TextSettingKey> TextSettingKeys() { return kTextKeys; }

// The codes come in file order. The stored cbDefCountry value is a position in this vector, so
// reordering countrys.txt changes which country a stored index selects.
std::vector<std::string> ProgramSettings::CountryChoices() const {
    std::vector<std::string> out;
    for (const auto& [code, name] : vleCountrys) out.push_back(code);
    return out;
}

// Keys missing from the ini keep the member's current value; when called from Load these are the
// defaults.
void ProgramSettings::ReadFrom(const IniFile& ini) {
    for (const IntSettingKey& k : kIntKeys) {
        // An absent int key is skipped, so the member keeps its value even when that value lies
        // outside the range.
        if (!ini.Get(S, k.key)) continue;
        // Example: a stored seServerDataIn of 80 is clamped up to 1024, and the loading step below
        // then turns it into 6001; a sePenaltyProcent of 150 becomes 100.
        this->*k.field = std::clamp(ini.GetInt(S, k.key, this->*k.field), k.min, k.max);
    }
    for (const BoolSettingKey& k : kBoolKeys) this->*k.field = ini.GetBool(S, k.key, this->*k.field);
    for (const TextSettingKey& k : kTextKeys) this->*k.field = ini.GetString(S, k.key, this->*k.field);
    // The default country is a choice list: the dialog stores the chosen item's index.
    if (auto v = ini.Get(S, "cbDefCountry")) {
        const auto choices = CountryChoices();
        const int idx = ini.GetInt(S, "cbDefCountry", -1);
        if (idx >= 0 && static_cast<size_t>(idx) < choices.size()) cbDefCountry = choices[static_cast<size_t>(idx)];
    }
    // Loading steps: an old default port, an empty vacant group.
    if (seServerDataIn == 1024) seServerDataIn = 6001;
    if (leVacantGrp.empty()) leVacantGrp = "0";
    // A stored empty code page would leave text files with no encoding, so the default replaces
    // it.
    if (eTextCodePage.empty()) eTextCodePage = "CP1257";
}

void ProgramSettings::WriteTo(IniFile& ini) const {
    // Erasing the section first drops keys that are no longer in the tables; other sections of the
    // file stay as they were.
    ini.EraseSection(S);
    for (const IntSettingKey& k : kIntKeys) ini.SetInt(S, k.key, this->*k.field);
    for (const BoolSettingKey& k : kBoolKeys) ini.SetBool(S, k.key, this->*k.field);
    for (const TextSettingKey& k : kTextKeys) ini.Set(S, k.key, this->*k.field);
    const auto choices = CountryChoices();
    auto it = std::find(choices.begin(), choices.end(), cbDefCountry);
    // Stores -1 when the code is not in the country list; on the next load that leaves the default
    // in place.
    ini.SetInt(S, "cbDefCountry", it == choices.end() ? -1 : static_cast<int>(it - choices.begin()));
}

// The lists are loaded before ReadFrom because the stored country index is resolved against
// vleCountrys. With an empty programDir there is no list, so cbDefCountry stays "EST" whatever
// index is stored.
ProgramSettings ProgramSettings::Load(const std::string& eventDir, const std::string& programDir) {
    ProgramSettings s;
    if (!programDir.empty()) {
        s.vleCountrys = LoadKeyValueFile(CommonFile(programDir, "countrys.txt"));
        s.vleClubs = LoadKeyValueFile(CommonFile(programDir, "clubs.txt"));
    }
    s.ReadFrom(IniFile::Load(JoinPath(eventDir, kSetupFileName)));
    s.ApplyStatusTexts();
    return s;
}

// setup.ini is written first; if that throws, the list files and the status texts are left
// untouched.
void ProgramSettings::Save(const std::string& eventDir, const std::string& programDir) const {
    const std::string path = JoinPath(eventDir, kSetupFileName);
    IniFile ini = IniFile::Load(path);
    WriteTo(ini);
    ini.Save(path);
    if (!programDir.empty()) {
        std::error_code ec;
        // A failure to create the folder is ignored here; it surfaces as an IniError when
        // SaveKeyValueFile cannot write.
        std::filesystem::create_directories(JoinPath(programDir, "common"), ec);
        SaveKeyValueFile(CommonFile(programDir, "countrys.txt"), vleCountrys);
        SaveKeyValueFile(CommonFile(programDir, "clubs.txt"), vleClubs);
    }
    // Reached only after every write has succeeded, so the result text table follows the
    // translations that were saved.
    ApplyStatusTexts();
}

// Slots 2 to 7 receive the OOB, DNF, MP, OT, DQ and DNS texts, in that order.
void ProgramSettings::ApplyStatusTexts() const {
    SetStatusText(2, eTransOOB);
    SetStatusText(3, eTransDNF);
    SetStatusText(4, eTransMP);
    SetStatusText(5, eTransOT);
    SetStatusText(6, eTransDQ);
    SetStatusText(7, eTransDNS);
}

// Copies only the settings the data module's rules read; server, report and analysis settings are
// left out.
DataSettings ProgramSettings::ToDataSettings() const {
    DataSettings d;
    d.defCountry = cbDefCountry;
    d.defGroup = leDefGroup;
    d.defInterval = seDefInterval;
    d.defStartOrder = eDefStartOrder;
    d.vacantName = leVacantName;
    d.vacantGroup = leVacantGrp;
    d.timeFracLen = seTimeFracLen;
    d.splitFracLen = seSplitFracLen;
    d.transClimb = eTransClimb;
    d.transToStart = eTransToStart;
    d.controlNames = cbControlNames;
    return d;
}

KeyValueList LoadKeyValueFile(const std::string& path) {
    KeyValueList out;
    // The existence test comes first, so a missing file gives an empty list while an existing file
    // that cannot be opened throws.
    if (!std::filesystem::exists(path)) return out;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IniError("cannot read " + path);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // A UTF-8 byte-order mark is removed only from the first line, so the first key does not
        // start with it.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        // Lines ending in CRLF, as SaveKeyValueFile writes them, lose the carriage return; blank
        // lines are dropped.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // The line is split at the first '=', so the value may itself hold '='. For example,
        // "EST=Estonia=x" gives key "EST" and value "Estonia=x"; a line with no '=' becomes a key
        // with an empty value.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            out.emplace_back(line, "");
        else
            out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

// Lines end in CRLF, which LoadKeyValueFile strips again. Write errors are rethrown as IniError,
// so callers catch the same type as for setup.ini.
void SaveKeyValueFile(const std::string& path, const KeyValueList& list) {
    try {
        ReplaceFile(path, [&](std::ostream& out) {
            for (const auto& [k, v] : list) out << k << '=' << v << "\r\n";
        });
    } catch (const FileWriteError& e) {
        throw IniError(e.what());
    }
}

}  // namespace orv
