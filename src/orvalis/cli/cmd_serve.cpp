// orvalis-cli serve: the data server without a window, until SIGINT or SIGTERM; with
// --web-port also the web service. Unlike the window it pushes unless told --push off, and
// lets in up to 64 clients (a finish area's stations plus two connections per speaker).
#include <QCoreApplication>

#include <iostream>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/server/qt/data_server.h"
#include "orvalis/server/qt/headless_server.h"
#include "orvalis/shell/program_dir.h"
#include "orvalis/web/qt/web_service_start.h"

namespace orv::cli {

namespace {
// The default of --max-clients. The option accepts 1..100, so 64 fits within it.
constexpr int kServeMaxClients = 64;
}  // namespace

// All options are gathered into HeadlessOptions, and RunHeadlessServer runs until the server
// stops. A runtime_error from the program directory or the server ends the command with exit 1.
int RunServe(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args,
                             {"--race", "--port", "--address", "--max-clients", "--push", "--log", "--log-size",
                              "--allow", "--web-port", "--web-root", "--program-dir"},
                             {"--debug"});
    if (a.positional.size() != 1) throw UsageError{"serve needs exactly one EVENT_DIR"};
    HeadlessOptions o;
    o.eventDir = a.positional[0];
    // The race and port are set only when given; otherwise HeadlessOptions keeps its own values.
    // For that reason the defaults passed to Number here are never used.
    if (a.Value("--race")) o.race = static_cast<int>(a.Number("--race", 1, 1, 99));
    if (a.Value("--port")) o.port = static_cast<int>(a.Number("--port", 6001, 0, 65535));
    o.maxClients = static_cast<int>(a.Number("--max-clients", kServeMaxClients, 1, 100));
    o.address = a.Value("--address");
    // --push is on unless "off" is given exactly. Any other word is refused.
    const std::string push = a.Value("--push").value_or("on");
    if (push != "on" && push != "off") throw UsageError{"--push takes on or off"};
    o.push = push == "on";
    o.logFile = a.Value("--log");
    if (a.Value("--log-size")) o.logSizeMb = static_cast<int>(a.Number("--log-size", 10, 1, 100000));
    // An empty --allow is refused rather than treated as allowing nobody.
    if (auto allow = a.Value("--allow")) {
        if (allow->empty()) throw UsageError{"--allow takes addresses or subnets separated by commas"};
        o.allowedClients = *allow;
    }
    o.debug = a.Flag("--debug");
    std::optional<int> webPort;
    // The web service is started only when --web-port is given. A port of 0 is accepted by the
    // range check.
    if (a.Value("--web-port")) webPort = static_cast<int>(a.Number("--web-port", 8081, 0, 65535));
    try {
        o.programDir = OpenProgramDir(a.Value("--program-dir"));
        if (webPort) {
            // The lambda is stored and called later with the running server. It captures plain
            // copies of the values it needs, and it takes the race and address from that server,
            // so the web service follows the data server.
            o.companion = [port = *webPort, webRoot = a.Value("--web-root"), eventDir = o.eventDir,
                           programDir = o.programDir](DataServer& server, ServerLog& log) -> std::unique_ptr<QObject> {
                try {
                    WebServiceConfig c = WebServiceConfigFor(eventDir, programDir, server.Race());
                    c.port = static_cast<quint16>(port);
                    c.address = server.Address();
                    if (webRoot) c.documentRoot = *webRoot;
                    return StartWebService(std::move(c), SystemClock::Instance(), server, log);
                } catch (const std::exception& e) {
                    // Any std::exception raised while starting the web service is passed on as a
                    // HeadlessError.
                    throw HeadlessError(e.what());
                }
            };
        }
        return RunHeadlessServer(o, std::cout);
    } catch (const std::runtime_error& e) {
        std::cerr << "orvalis-cli serve: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace orv::cli
