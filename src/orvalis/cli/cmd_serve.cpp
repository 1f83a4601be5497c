// orvalis-cli serve: the data server without a window, until SIGINT or SIGTERM.
#include <iostream>

#include "orvalis/cli/cli_command.h"
#include "orvalis/server_net/headless_server.h"

namespace orv::cli {

int RunServe(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--race", "--port", "--address", "--max-clients", "--push", "--log", "--log-size", "--allow"},
                             {"--debug"});
    if (a.positional.size() != 1) throw UsageError{"serve needs exactly one EVENT_DIR"};
    HeadlessOptions o;
    o.eventDir = a.positional[0];
    if (a.Value("--race")) o.race = static_cast<int>(a.Number("--race", 1, 1, 99));
    if (a.Value("--port")) o.port = static_cast<int>(a.Number("--port", 6001, 0, 65535));
    if (a.Value("--max-clients")) o.maxClients = static_cast<int>(a.Number("--max-clients", 6, 1, 100));
    o.address = a.Value("--address");
    if (auto push = a.Value("--push")) {
        if (*push != "on" && *push != "off") throw UsageError{"--push takes on or off"};
        o.push = *push == "on";
    }
    o.logFile = a.Value("--log");
    if (a.Value("--log-size")) o.logSizeMb = static_cast<int>(a.Number("--log-size", 10, 1, 100000));
    if (auto allow = a.Value("--allow")) {
        if (allow->empty()) throw UsageError{"--allow takes addresses or subnets separated by commas"};
        o.allowedClients = *allow;
    }
    o.debug = a.Flag("--debug");
    try {
        return RunHeadlessServer(o, std::cout);
    } catch (const HeadlessError& e) {
        std::cerr << "orvalis-cli serve: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace orv::cli
