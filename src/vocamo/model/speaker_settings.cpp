// Reading "speaker.ini" and finding it.
#include "vocamo/model/speaker_settings.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace orv::vocamo {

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
    o.bestCount = ini.GetInt(s, "JooksevParimaid", d.bestCount) & 0xFF;
    o.classOpenPage = ini.GetInt(s, "KlassiAvamiselTabIndiv", d.classOpenPage);
    o.relayOpenPage = ini.GetInt(s, "KlassiAvamiselTabTeade", d.relayOpenPage);
    o.clockReminder = ini.GetBool(s, "AjaKontrolliMeeldetuletus", d.clockReminder);
    o.tickSeconds = ini.GetInt(s, "UuendaTabelit", d.tickSeconds);
    o.relayTimeAsSum = ini.GetBool(s, "VahetuseAegSummana", d.relayTimeAsSum);
    o.language = ini.GetInt(s, "VormiKeel", d.language);
    o.debug = ini.GetBool(s, "Debug", d.debug);
    if (o.serverIp.empty()) o.serverIp = d.serverIp;
    if (o.port.empty()) o.port = d.port;
    return o;
}

SpeakerDirInputs ProcessSpeakerDirInputs(const std::optional<std::string>& override_) {
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    std::error_code ec;
    return {override_, fs::current_path(ec).string(), env("XDG_DATA_HOME"), env("HOME")};
}

std::string ChooseSpeakerDir(const SpeakerDirInputs& in) {
    if (in.override_ && !in.override_->empty()) return *in.override_;
    std::error_code ec;
    if (!in.workingDir.empty() && fs::exists(fs::path(in.workingDir) / kSettingsFile, ec)) return in.workingDir;
    if (!in.xdgDataHome.empty()) return (fs::path(in.xdgDataHome) / "vocamo").string();
    if (!in.home.empty()) return (fs::path(in.home) / ".local/share/vocamo").string();
    return in.workingDir;
}

}  // namespace orv::vocamo
