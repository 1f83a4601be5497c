// tessil-cli read: a readout station without a window. Opens the station's port, runs the readout flow against
// the data server and prints every log line to standard output until SIGINT or SIGTERM, then closes the day
// files and exits 0. Further options are added to the option table below.
#include <fstream>
#include <iostream>

#include "tessil/cli/cli_command.h"
#include "tessil/cli/cli_options.h"
#include "tessil/cli/headless_loop.h"
#include "tessil/cli/ticket_printing.h"
#include "tessil/flow/qt/station_session.h"
#include "tessil/link/com_error.h"

namespace orv::cli {

namespace {

// The parsed command line. flow carries what StationSession needs, and server is kept separately
// only for the startup log line.
struct ReadOptions {
    std::string device;
    ServerAddress server;
    FlowSettings flow;
    bool fast = false;
    bool fromMemory = false;
    std::string trace;      // --trace FILE
    TicketOptions tickets;  // --print and its options
};

// The accepted options are read's own plus the ticket options shared with test-print. Every
// problem throws UsageError, which RunRead turns into kExitUsage.
ReadOptions ParseRead(std::span<const std::string> args) {
    std::set<std::string> values = {"--port", "--server", "--workdir", "--reply-ms", "--trace"};
    std::set<std::string> flags = {"--fast", "--zarn", "--multi-chip", "--from-memory"};
    values.insert(kTicketValueOptions.begin(), kTicketValueOptions.end());
    flags.insert(kTicketFlagOptions.begin(), kTicketFlagOptions.end());
    const CliOptions o = ParseCliOptions(args, values, flags);
    if (!o.positional.empty()) throw UsageError("unexpected argument " + o.positional.front());
    ReadOptions r;
    const auto port = o.Value("--port");
    if (!port || port->empty()) throw UsageError("--port DEVICE is needed");
    r.device = *port;
    const auto server = o.Value("--server");
    if (!server) throw UsageError("--server HOST:PORT is needed");
    // An empty result means the text is not in HOST:PORT form, and the error message quotes the
    // text as given.
    const auto address = ParseServerAddress(*server);
    if (!address) throw UsageError("--server takes HOST:PORT, not " + *server);
    r.server = *address;
    r.flow.host = address->host;
    r.flow.port = address->port;
    r.flow.workDir = o.Value("--workdir").value_or(".");
    // The reply wait is bounded to 10..600000 ms here, a wider range than probe's 60000.
    r.flow.replyMs = o.Number("--reply-ms", 2000, 10, 600000);
    r.flow.zarn = o.Flag("--zarn");
    r.flow.multiChip = o.Flag("--multi-chip");
    r.fast = o.Flag("--fast");
    r.fromMemory = o.Flag("--from-memory");
    r.trace = o.Value("--trace").value_or("");
    // This throws UsageError on its own for a bad --speed or a program folder that cannot be
    // opened.
    r.tickets = TicketOptionsFrom(o);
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
    // Tickets are drawn with fonts: the Qt application must be one that can, made before the loop's.
    if (!opt.tickets.target.empty()) EnsureTicketApp();
    // The trace outlives the session that writes into it.
    std::ofstream traceFile;
    std::unique_ptr<TraceWriter> trace;
    // The loop is made before the session, so the Qt application already exists when the session
    // is built.
    HeadlessLoop loop;
    StationSession session(opt.flow);
    // The ticket printer is declared after the session and is therefore destroyed before it; its
    // destructor runs Close.
    std::unique_ptr<TicketPrinting> tickets;
    if (!opt.tickets.target.empty()) {
        try {
            tickets = std::make_unique<TicketPrinting>(opt.tickets, io.out);
        } catch (const std::exception& e) {
            io.err << "tessil-cli read: " << e.what() << "\n";
            return kExitFailed;
        }
        // Attach wraps the flow's answered and openCourse observers and keeps whatever they held
        // before.
        tickets->Attach(session.Flow());
    }
    if (!opt.trace.empty()) {
        traceFile.open(opt.trace, std::ios::binary | std::ios::trunc);
        if (!traceFile) {
            io.err << "tessil-cli read: cannot write the trace " << opt.trace << "\n";
            return kExitFailed;
        }
        trace = std::make_unique<TraceWriter>(traceFile, SystemClock::Instance());
        // Every chunk in both directions passes through the TraceWriter, which stamps it with the
        // system clock.
        session.Station().OnTrace = [&trace](TraceDirection d, const Bytes& b) { trace->Write(d, b); };
    }
    ReadoutFlow& flow = session.Flow();
    // std::endl flushes each line, so piped output appears as soon as it is logged; warnings go to
    // standard error instead.
    flow.observer.log = [&io](const std::string& line) { io.out << line << std::endl; };
    flow.observer.warning = [&io](const std::string& w) { io.err << w << std::endl; };
    flow.SetReadFromMemory(opt.fromMemory);
    // Standard input is read only in multi-chip mode. There, "send" and "clear" drive the flow and
    // any other line is ignored.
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
    // Nothing in this function calls Quit, so this returns once SIGINT or SIGTERM ends the loop.
    loop.Run();
    // The session stops before the ticket queue closes, so no new readout can add a ticket while
    // the queue closes. The exit code is 0 whatever the loop ended by.
    session.Stop();
    if (tickets) tickets->Close();
    return kExitOk;
}

}  // namespace orv::cli
