// vocamo-cli board: one class board printed as text, with --follow kept live on push.
#include <csignal>
#include <iostream>
#include <map>
#include <thread>

#include "common/lenient_int.h"
#include "vocamo/cli/board_text.h"
#include "vocamo/cli/vocamo_cli.h"
#include "vocamo/client/push_messages.h"
#include "vocamo/client/speaker_connection.h"
#include "vocamo/client/tcp_line_transport.h"
#include "vocamo/model/speaker_time.h"

namespace orv::vocamo {

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Opens the push connection: greeting, "push", "OK".
bool OpenPush(TcpLineTransport& push, const std::string& host, const std::string& port) {
    std::string line;
    if (!push.Open(host, port) || push.ReadLine(line, kReplyTimeoutMs) != LineTransport::Read::Line ||
        !ReadPushLine(line).answerPush || !push.SendLine("push"))
        return false;
    return push.ReadLine(line, kReplyTimeoutMs) == LineTransport::Read::Line && line == "OK";
}

}  // namespace

int RunBoard(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::map<std::string, std::string> values;
    bool follow = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--follow") {
            follow = true;
        } else if ((args[i] == "--server" || args[i] == "--class" || args[i] == "--race") && i + 1 < args.size()) {
            values[args[i]] = args[i + 1];
            ++i;
        } else {
            err << "vocamo-cli board: unknown argument " << args[i] << "\n" << kBoardUsage << "\n";
            return 2;
        }
    }
    std::string host, port;
    if (!values.count("--server") || !SplitHostPort(values["--server"], host, port) || !values.count("--class")) {
        err << kBoardUsage << "\n";
        return 2;
    }
    const std::string className = values["--class"];
    const Clock& clock = SystemClock::Instance();
    TcpLineTransport transport;
    TdmYhendus2006 conn(transport, clock);
    if (!conn.ConnectToServer(host, port)) {
        err << "vocamo-cli: " << kNoServerText << " (" << host << ":" << port << ")\n";
        return 1;
    }
    conn.SetClockOffset(conn.ReadClockOffset());
    tVoistlus event;
    if (!conn.LoadEventInfo(event)) {
        err << "vocamo-cli: event information: " << conn.LastError() << "\n";
        return 1;
    }
    if (values.count("--race")) event.day = LenientInt(values["--race"]);
    tKlass klass;
    for (const auto& k : conn.LoadClassList())
        if (k.name == className) klass = k;
    std::string heading = className;
    if (klass.length != 0 || klass.controls != 0)
        heading = Left(className, 10) + "  [Rada: " + std::to_string(klass.length) + " meetrit, " +
                  std::to_string(klass.controls) + " KP]";
    heading += "   " + event.name + (event.day >= 2 ? " (Päev " + std::to_string(event.day) + ")" : "");

    std::vector<tIndivTulemus> entries;
    if (!conn.LoadClassResults(event.day, className, event.fractionDigits, event.zeroTime, entries)) {
        err << "vocamo-cli: loading class " << className << " failed: " << conn.LastError() << "\n";
        return 1;
    }
    if (entries.empty()) {
        err << "Klassi " << className << " stardiprotokoll on loosimata! Ei saa midagi näidata.\n";
        return 1;
    }
    std::vector<tSummaTulemus> sums;
    conn.LoadEarlierTotals(event.day, className, sums);
    ClassBoard board(className, {event.day, event.fractionDigits, event.zeroTime}, {});
    board.Load(std::move(entries), std::move(sums));
    board.BuildStartList();
    auto print = [&] {
        const TimeValue now = ServerNow(clock, conn.ClockOffset());
        board.Refresh(now);
        out << BoardText(board, heading + "   " + ServerClockText(clock, conn.ClockOffset()), now) << std::flush;
    };
    auto reload = [&] {
        std::vector<tIndivTulemus> fresh;
        if (conn.LoadClassResults(event.day, className, event.fractionDigits, event.zeroTime, fresh) && !fresh.empty())
            board.ReplaceEntries(std::move(fresh));
        else
            err << "vocamo-cli: reloading class " << className << " failed: " << conn.LastError() << "\n";
    };
    print();
    if (!follow) {
        conn.Disconnect();
        return 0;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    TcpLineTransport push;
    bool pushUp = OpenPush(push, host, port);
    if (!pushUp) err << "vocamo-cli: push connection failed, retrying\n";
    while (!g_stop) {
        if (!pushUp) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            pushUp = OpenPush(push, host, port);
            if (!pushUp) continue;
            // Finishers may have come while the push connection was down.
            err << "vocamo-cli: push connection reopened, class reloaded\n";
            reload();  // logs in again by itself when the server closed the request connection
            print();
            continue;
        }
        std::string line;
        const auto read = push.ReadLine(line, 500);
        if (read == LineTransport::Read::Closed) {
            err << "vocamo-cli: push connection lost\n";
            pushUp = false;
            continue;
        }
        if (read != LineTransport::Read::Line) continue;
        const PushLine p = ReadPushLine(line);
        if (!p.message || !board.HasEntry(p.message->number)) continue;
        const TimeValue now = ServerNow(clock, conn.ClockOffset());
        board.ApplyPush(p.message->kind, p.message->number, p.message->time, p.message->status, now);
        out << "\n" << BoardText(board, heading + "   " + ServerClockText(clock, conn.ClockOffset()), now) << std::flush;
    }
    push.SendLine("quit");
    conn.Disconnect();
    return 0;
}

}  // namespace orv::vocamo
