// Loading of the data server's settings from "setup.ini".
#include "orvalis/server/server_settings.h"

#include <algorithm>

namespace orv {
namespace {
constexpr const char* kSection = "fSetup";
}

ServerSettings ServerSettingsFromIni(const IniFile& ini) {
    ServerSettings s;
    s.checkCourse = ini.GetBool(kSection, "cbSI_CheckCourse", s.checkCourse);
    s.startPunch = ini.GetBool(kSection, "cbSI_StartPunch", s.startPunch);
    s.finishFromRecord = ini.GetBool(kSection, "cbSI_FinishTime", s.finishFromRecord);
    s.penaltyPercent = std::clamp(ini.GetInt(kSection, "sePenaltyProcent", s.penaltyPercent), 0, 100);
    s.penaltySeconds = ini.GetInt(kSection, "se_SIPenaltySec", s.penaltySeconds);
    s.timeFracLen = std::clamp(ini.GetInt(kSection, "seTimeFracLen", s.timeFracLen), 0, 2);
    s.startFracLen = std::clamp(ini.GetInt(kSection, "seStartFracLen", s.startFracLen), 0, 2);
    s.port = ini.GetInt(kSection, "seServerDataIn", s.port);
    if (s.port == 1024) s.port = 6001;
    s.port = std::clamp(s.port, 1024, 9999);
    s.maxClients = std::clamp(ini.GetInt(kSection, "seMaxConnections", s.maxClients), 1, 100);
    s.push = ini.GetBool(kSection, "cbSendToClient", s.push);
    return s;
}

}  // namespace orv
