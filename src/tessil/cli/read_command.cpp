// tessil-cli read: a readout station without a window. Opens the station's port, runs the readout flow against
// the data server and prints every log line to standard output until SIGINT or SIGTERM, then closes the day
// files and exits 0. Further options are added to the option table below.
#include <iostream>

#include "tessil/cli/cli_command.h"
#include "tessil/cli/cli_options.h"
#include "tessil/cli/headless_loop.h"
#include "tessil/flow/qt/station_session.h"
#include "tessil/link/com_error.h"

namespace orv::cli {

namespace {

struct ReadOptions {
    std::string device;
    ServerAddress server;
    FlowSettings flow;
    bool fast = false;
    bool fromMemory = false;
};

ReadOptions ParseRead(std::span<const std::string> args) {
    const CliOptions o = ParseCliOptions(args, {"--port", "--server", "--workdir", "--reply-ms"},
                                         {"--fast", "--zarn", "--multi-chip", "--from-memory"});
    if (!o.positional.empty()) throw UsageError("unexpected argument " + o.positional.front());
    ReadOptions r;
    const auto port = o.Value("--port");
    if (!port || port->empty()) throw UsageError("--port DEVICE is needed");
    r.device = *port;
    const auto server = o.Value("--server");
    if (!server) throw UsageError("--server HOST:PORT is needed");
    const auto address = ParseServerAddress(*server);
    if (!address) throw UsageError("--server takes HOST:PORT, not " + *server);
    r.server = *address;
    r.flow.host = address->host;
    r.flow.port = address->port;
    r.flow.workDir = o.Value("--workdir").value_or(".");
    r.flow.replyMs = o.Number("--reply-ms", 2000, 10, 600000);
    r.flow.zarn = o.Flag("--zarn");
    r.flow.multiChip = o.Flag("--multi-chip");
    r.fast = o.Flag("--fast");
    r.fromMemory = o.Flag("--from-memory");
    return r;
}

}  // namespace

int RunRead(std::span<const std::string> args, CliIo& io) {
    ReadOptions opt;
    try {
        opt = ParseRead(args);
    } catch (const UsageError& e) {
        io.err << "tessil-cli read: " << e.what() << "\n" << UsageLine("read") << "\n";
        return kExitUsage;
    }
    HeadlessLoop loop;
    StationSession session(opt.flow);
    ReadoutFlow& flow = session.Flow();
    flow.observer.log = [&io](const std::string& line) { io.out << line << std::endl; };
    flow.observer.warning = [&io](const std::string& w) { io.err << w << std::endl; };
    flow.SetReadFromMemory(opt.fromMemory);
    if (opt.flow.multiChip) {
        flow.observer.multiChip = [&io](const MultiChipView& v) {
            if (!v.label.empty()) io.out << v.label << std::endl;
        };
        loop.OnInputLine([&flow](const std::string& line) {
            if (line == "send") flow.MultiChipSend();
            else if (line == "clear") flow.MultiChipClear();
        });
    }
    try {
        flow.AddLog("Station on " + opt.device + ", server " + opt.server.host + ":" + std::to_string(opt.server.port));
        session.Start(opt.device, opt.fast);
    } catch (const std::exception& e) {
        std::string why = e.what();
        for (char& c : why)
            if (c == '\r') c = ' ';
        io.err << "tessil-cli read: " << why << "\n";
        session.Stop();
        return kExitFailed;
    }
    loop.Run();
    session.Stop();
    return kExitOk;
}

}  // namespace orv::cli
