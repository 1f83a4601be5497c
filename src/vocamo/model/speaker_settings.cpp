// Reading "speaker.ini" and finding it.
#include "vocamo/model/speaker_settings.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace orv {

// d holds the defaults, so each key missing from the section keeps its default value.
SpeakerSettings ReadSpeakerSettings(const IniFile& ini) {
    const char* s = kSettingsSection;
    SpeakerSettings d;
    SpeakerSettings o;
    o.serverIp = ini.GetString(s, "ServerIP", d.serverIp);
    o.port = ini.GetString(s, "Port", d.port);
    o.push = ini.GetBool(s, "Push", d.push);
    o.countryInLists = ini.GetBool(s, "RiikProtokollis", d.countryInLists);
    o.fontSize = ini.GetInt(s, "FondiSuurus", d.fontSize);
    o.gridFontSize = ini.GetInt(s, "FondiSuurusGrid", d.gridFontSize);
    o.totalsMode = ini.GetBool(s, "JooksevSummana", d.totalsMode);
    // Only the low byte is kept: 300 becomes 44.
    o.bestCount = ini.GetInt(s, "JooksevParimaid", d.bestCount) & 0xFF;
    o.classOpenPage = ini.GetInt(s, "KlassiAvamiselTabIndiv", d.classOpenPage);
    o.relayOpenPage = ini.GetInt(s, "KlassiAvamiselTabTeade", d.relayOpenPage);
    o.clockReminder = ini.GetBool(s, "AjaKontrolliMeeldetuletus", d.clockReminder);
    o.tickSeconds = ini.GetInt(s, "UuendaTabelit", d.tickSeconds);
    o.relayTimeAsSum = ini.GetBool(s, "VahetuseAegSummana", d.relayTimeAsSum);
    o.language = ini.GetInt(s, "VormiKeel", d.language);
    o.debug = ini.GetBool(s, "Debug", d.debug);
    // An empty ServerIP or Port in the file would otherwise leave no address or port, so both fall
    // back to the defaults.
    if (o.serverIp.empty()) o.serverIp = d.serverIp;
    if (o.port.empty()) o.port = d.port;
    return o;
}

SpeakerDirInputs ProcessSpeakerDirInputs(const std::optional<std::string>& override_) {
    return ProcessProgramFolderInputs(override_);
}

// A candidate folder counts only when it holds speaker.ini. The error_code form of exists makes a
// filesystem error count as "not there" instead of throwing.
std::string ChooseSpeakerDir(const SpeakerDirInputs& in) {
    return ChooseProgramFolder(in, "vocamo", [](const std::string& dir) {
        std::error_code ec;
        return fs::exists(fs::path(dir) / kSettingsFile, ec);
    });
}

}  // namespace orv
