// The settings the data server works with: evaluation switches and penalty rule, fraction
// lengths of entered times, and the server's own port, client limit, push and log switches.
// Taken from the program settings (Program setup) and overridable by the headless server's
// flags.
#pragma once

#include "orvalis/shell/program_settings.h"

namespace orv {

struct ServerSettings {
    // Readout evaluation.
    bool checkCourse = true;        // cbSI_CheckCourse
    bool startPunch = false;        // cbSI_StartPunch
    bool finishFromRecord = false;  // cbSI_FinishTime ("No Finish punch")
    int penaltyPercent = 50;        // sePenaltyProcent
    int penaltySeconds = 300;       // se_SIPenaltySec
    // Entered times.
    int timeFracLen = 0;   // seTimeFracLen
    int startFracLen = 0;  // seStartFracLen
    // Server.
    int port = 6001;      // seServerDataIn
    int maxClients = 6;   // seMaxConnections
    bool push = false;    // cbSendToClient
    bool showLog = true;  // "Show Log"
    bool debug = false;   // "Debug"
    // How long a write waits for a lock another connection holds (the secretariat's own
    // edits, an import) before the request is answered "Database busy".
    int lockWaitMs = 30000;  // seServerLockWait (seconds)
    // A connection that has not introduced itself ("n", "push" or "si") this long after the
    // greeting is closed, so silent connections cannot hold the client slots.
    int introTimeoutMs = 30000;  // seServerIntroTimeout (seconds)
    // TCP keep-alive: a peer that stopped answering (unplugged) is found after idle +
    // interval x count, about a minute.
    int keepAliveIdleS = 30;
    int keepAliveIntervalS = 5;
    int keepAliveCount = 6;
    // Client addresses (or subnets "A/bits") allowed to connect, separated by ","; empty =
    // everyone.
    std::string allowedClients;  // eServerAllowed
    // Size cap of the headless server's log file; one older file is kept beside it.
    int logFileMb = 10;  // seServerLogSizeMB
};

// The server's view of the program settings; a port of exactly 1024 becomes 6001.
ServerSettings ServerSettingsFrom(const ProgramSettings& p);

}  // namespace orv
