// Mapping of the program settings onto the data server's settings.
#include "orvalis/server/server_settings.h"

#include <algorithm>

namespace orv {

// Out-of-range values are clamped instead of rejected: a lock wait of 0 becomes 1 s (1000 ms) and
// 5000 becomes 3600 s (3600000 ms). Only port 1024 is replaced; any other port passes unchecked.
// showLog, debug and the keep-alive fields keep their defaults.
ServerSettings ServerSettingsFrom(const ProgramSettings& p) {
    ServerSettings s;
    s.checkCourse = p.cbSI_CheckCourse;
    s.startPunch = p.cbSI_StartPunch;
    s.finishFromRecord = p.cbSI_FinishTime;
    s.penaltyPercent = std::clamp(p.sePenaltyProcent, 0, 100);
    s.penaltySeconds = p.se_SIPenaltySec;
    s.timeFracLen = std::clamp(p.seTimeFracLen, 0, 2);
    s.startFracLen = std::clamp(p.seStartFracLen, 0, 2);
    s.port = p.seServerDataIn == 1024 ? 6001 : p.seServerDataIn;
    s.maxClients = std::clamp(p.seMaxConnections, 1, 100);
    s.push = p.cbSendToClient;
    s.lockWaitMs = std::clamp(p.seServerLockWait, 1, 3600) * 1000;
    s.introTimeoutMs = std::clamp(p.seServerIntroTimeout, 1, 3600) * 1000;
    s.allowedClients = p.eServerAllowed;
    s.logFileMb = std::clamp(p.seServerLogSizeMB, 1, 100000);
    return s;
}

}  // namespace orv
