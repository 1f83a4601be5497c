// Web service configuration and start beside the data server.
#include "orvalis/web/qt/web_service_start.h"

#include <filesystem>

#include "orvalis/db/event_database.h"
#include "orvalis/server/server_log.h"
#include "orvalis/server/qt/data_server.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_settings.h"

namespace orv {

WebServiceConfig WebServiceConfigFor(const std::string& eventDir, const std::string& programDir, int race) {
    ProgramSettings program;
    program.ReadFrom(IniFile::Load(JoinPath(eventDir, kSetupFileName)));
    const EventSettings event = EventSettings::Load(eventDir);
    WebServiceConfig c;
    c.eventDir = eventDir;
    c.documentRoot = JoinPath(programDir, "localweb");
    c.eventName = event.eEventName;
    c.race = race;
    // The number of races is at least the race served: with two days in the event and race 3,
    // races is 3.
    c.races = std::max(event.days, race);
    c.fracLen = program.seTimeFracLen;
    c.dataSettings = program.ToDataSettings();
    c.port = static_cast<quint16>(program.seWebServicePort);
    return c;
}

std::unique_ptr<WebServiceHost> StartWebService(WebServiceConfig config, const Clock& clock, DataServer& server,
                                                ServerLog& log) {
    // Port and folder are copied before config is moved into the host, for the message and the
    // folder check below.
    const quint16 port = config.port;
    const std::string documentRoot = config.documentRoot;
    std::unique_ptr<WebServiceHost> web;
    try {
        web = std::make_unique<WebServiceHost>(std::move(config), clock);
    } catch (const WebServiceError& e) {
        // The host's reason is kept and prefixed with the port, so the caller sees which port
        // failed.
        throw WebServiceError("cannot start the web service on port " + std::to_string(port) + ": " + e.what());
    }
    web->Listen(server.Hub());
    std::error_code ec;
    // A missing folder is only logged and the service stays up; an error while checking the folder
    // also counts as missing.
    if (!std::filesystem::is_directory(documentRoot, ec))
        log.LogLine(" WebService: the folder " + documentRoot + " is missing: pages are not found, the runner "
                    "commands and /api answer");
    // Each address line is logged with a leading blank, like the folder warning.
    for (const std::string& line : web->AddressLines()) log.LogLine(" " + line);
    return web;
}

}  // namespace orv
