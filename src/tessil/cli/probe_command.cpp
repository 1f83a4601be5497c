// tessil-cli probe: opens a station's port, asks the station who it is and how it is set up, prints the answers
// and warnings about settings that break card reading, and exits. A station that does not answer at the speed
// reading is set to is asked again at the other speed.
#include <QObject>
#include <iostream>

#include "tessil/cli/cli_command.h"
#include "tessil/cli/cli_options.h"
#include "tessil/cli/headless_loop.h"
#include "tessil/link/qt/com_port.h"
#include "tessil/station/qt/qt_station_io.h"
#include "tessil/station/sportident_data.h"
#include "tessil/station/station_probe.h"

namespace orv::cli {

namespace {

struct ProbeOptions {
    std::string device;
    bool fast = false;
    int replyMs = 2000;
};

ProbeOptions ParseProbe(std::span<const std::string> args) {
    const CliOptions o = ParseCliOptions(args, {"--port", "--reply-ms"}, {"--fast"});
    if (!o.positional.empty()) throw UsageError("unexpected argument " + o.positional.front());
    ProbeOptions p;
    const auto port = o.Value("--port");
    if (!port || port->empty()) throw UsageError("--port DEVICE is needed");
    p.device = *port;
    p.fast = o.Flag("--fast");
    p.replyMs = o.Number("--reply-ms", 2000, 10, 60000);
    return p;
}

uint32_t Baud(bool fast) { return fast ? 38400 : 4800; }

// One probe at one speed, run on the event loop until it is done.
ProbeResult ProbeAt(const std::string& device, bool fast, int replyMs, HeadlessLoop& loop) {
    QObject context;
    ComPort port;
    QtStationPort stationPort(port);
    QtStationTimer timer(&context);
    TSportIdentData station(stationPort, timer);
    port.onReceive = [&station](const Bytes& chunk) { station.OnChunk(chunk); };
    station.ComPort = device;
    station.HSReading = fast;
    station.SetActive(true);  // throws ComError when the port cannot be opened
    StationProbe probe(station, timer, SystemClock::Instance(), replyMs);
    ProbeResult result;
    bool done = false;
    probe.Start([&](const ProbeResult& r) {
        result = r;
        done = true;
        loop.Quit();
    });
    loop.Run();
    port.onReceive = nullptr;
    station.SetActive(false);
    if (!done) throw std::runtime_error("interrupted");
    return result;
}

}  // namespace

int RunProbe(std::span<const std::string> args, CliIo& io) {
    ProbeOptions opt;
    try {
        opt = ParseProbe(args);
    } catch (const UsageError& e) {
        io.err << "tessil-cli probe: " << e.what() << "\n" << UsageLine("probe") << "\n";
        return kExitUsage;
    }
    HeadlessLoop loop;
    try {
        bool fast = opt.fast;
        ProbeResult r = ProbeAt(opt.device, fast, opt.replyMs, loop);
        if (!r.answered) {
            fast = !fast;
            r = ProbeAt(opt.device, fast, opt.replyMs, loop);
        }
        if (!r.answered) {
            io.err << "tessil-cli probe: no answer from a station on " << opt.device << " at 4800 or 38400 baud\n";
            return kExitFailed;
        }
        io.out << "port: " << opt.device << "\n";
        const ProbeReport report = DescribeProbe(r, Baud(fast), Baud(opt.fast));
        for (const std::string& line : report.lines) io.out << line << "\n";
        for (const std::string& w : report.warnings) io.out << "warning: " << w << "\n";
        io.out.flush();
        return kExitOk;
    } catch (const std::exception& e) {
        std::string why = e.what();
        for (char& c : why)
            if (c == '\r') c = ' ';
        io.err << "tessil-cli probe: " << why << "\n";
        return kExitFailed;
    }
}

}  // namespace orv::cli
