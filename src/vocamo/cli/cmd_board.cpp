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

namespace orv {

namespace {

// Set only by OnSignal when SIGINT or SIGTERM arrives; the follow loop tests it at the top of each
// pass and then goes on to send its quit lines.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Pushing and PushOff both leave the push connection open and count as up in the follow loop;
// ServerFull and Failed make the loop try again.
enum class PushOpen { Pushing, PushOff, ServerFull, Failed };

// Opens the push connection: greeting, "push", "OK" (or "OK push off").
PushOpen OpenPush(TcpLineTransport& push, const std::string& host, const std::string& port) {
    // Two reads, each limited to kReplyTimeoutMs: the greeting, then the answer to "push". A
    // refusal in place of the greeting gives ServerFull; any other unexpected line, a timeout or a
    // closed socket gives Failed.
    std::string line;
    if (!push.Open(host, port) || push.ReadLine(line, kReplyTimeoutMs) != BlockingLineTransport::Read::Line)
        return PushOpen::Failed;
    const PushLineReading greeting = ReadPushLine(line);
    if (greeting.serverFull) return PushOpen::ServerFull;
    if (!greeting.answerPush || !push.SendLine("push") ||
        push.ReadLine(line, kReplyTimeoutMs) != BlockingLineTransport::Read::Line)
        return PushOpen::Failed;
    const PushLineReading answer = ReadPushLine(line);
    if (!answer.registered) return PushOpen::Failed;
    // Any answer other than OK was already turned away as Failed, so only the "push off" wording
    // separates these two states.
    return answer.pushOff ? PushOpen::PushOff : PushOpen::Pushing;
}

// Says why the push connection is not (yet) bringing updates.
void TellPushState(PushOpen state, std::ostream& err) {
    // Pushing prints nothing; each of the other three states gets one line on err.
    if (state == PushOpen::PushOff) err << "vocamo-cli: " << kNoLiveUpdatesText << "\n";
    if (state == PushOpen::ServerFull) err << "vocamo-cli: push connection: " << kServerFullText << ", retrying\n";
    if (state == PushOpen::Failed) err << "vocamo-cli: push connection failed, retrying\n";
}

}  // namespace

// Exit status is 0 after help or a printed board (also when --follow ends on a signal), 2 for bad
// arguments, and 1 when the server cannot be reached or the class cannot be loaded.
int RunBoard(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::map<std::string, std::string> values;
    bool follow = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // Help is answered as soon as it is met, so an unknown argument placed before it still
        // ends with status 2.
        if (args[i] == "--help" || args[i] == "-h") {
            out << kBoardUsage << "\n";
            return 0;
        }
        if (args[i] == "--follow") {
            follow = true;
        } else if ((args[i] == "--server" || args[i] == "--class" || args[i] == "--race" || args[i] == "--language") &&
                   i + 1 < args.size()) {
            values[args[i]] = args[i + 1];
            ++i;
        } else {
            err << "vocamo-cli board: unknown argument " << args[i] << "\n" << kBoardUsage << "\n";
            return 2;
        }
    }
    std::string host, port;
    // --server must split into host and port, and --class must be given; otherwise only the usage
    // line is printed.
    if (!values.count("--server") || !SplitHostPort(values["--server"], host, port) || !values.count("--class")) {
        err << kBoardUsage << "\n";
        return 2;
    }
    int language = 0;
    if (values.count("--language")) {
        if (values["--language"] != "et" && values["--language"] != "en") {
            err << "vocamo-cli board: --language takes et or en\n" << kBoardUsage << "\n";
            return 2;
        }
        language = values["--language"] == "en" ? 1 : 0;
    }
    const BoardWords& words = BoardWordsFor(language);
    const std::string className = values["--class"];
    const Clock& clock = SystemClock::Instance();
    TcpLineTransport transport;
    TdmYhendus2006 conn(transport, clock);
    if (!conn.ConnectToServer(host, port)) {
        // The refusal is recognised by comparing LastError with the refusal line itself; every
        // other failure gets the plain no-server text.
        if (conn.LastError() == kServerFullLine)
            err << "vocamo-cli: " << kServerFullText << " (" << host << ":" << port << ")\n";
        else
            err << "vocamo-cli: " << (language == 1 ? "Cannot connect to the server!" : kNoServerText) << " (" << host
                << ":" << port << ")\n";
        return 1;
    }
    // Measured once here; it is 0 when the server gives no usable time. Every later ServerNow and
    // ServerClockText call uses this offset.
    conn.SetClockOffset(conn.ReadClockOffset());
    tVoistlus event;
    if (!conn.LoadEventInfo(event)) {
        err << "vocamo-cli: event information: " << conn.LastError() << "\n";
        return 1;
    }
    // --race replaces the day the server reports, so the class load and the earlier totals below
    // both use that day.
    if (values.count("--race")) event.day = LenientInt(values["--race"]);
    tKlass klass;
    // Names must match exactly. With no match, klass keeps its default values; when several match,
    // the last one listed is used.
    for (const auto& k : conn.LoadClassList())
        if (k.name == className) klass = k;
    std::string heading = className;
    // The course caption is added only when the server gave a length or a control count.
    if (klass.length != 0 || klass.controls != 0)
        heading = Left(className, 10) + "  " + CourseCaption(words, klass.length, klass.controls);
    // The race caption appears from day 2 on, including for a day given by --race.
    heading += "   " + event.name + (event.day >= 2 ? " " + DayCaption(words, event.day) : "");

    std::vector<tIndivTulemus> entries;
    if (!conn.LoadClassResults(event.day, className, event.fractionDigits, event.zeroTime, entries)) {
        err << "vocamo-cli: loading class " << className << " failed: " << conn.LastError() << "\n";
        return 1;
    }
    // An empty list is reported as the class not being drawn, with status 1.
    if (entries.empty()) {
        err << NotDrawnText(words, className) << "\n";
        return 1;
    }
    std::vector<tSummaTulemus> sums;
    // The result is not checked: on failure sums stays empty and the board is built without
    // earlier totals.
    conn.LoadEarlierTotals(event.day, className, sums);
    ClassBoard board(className, {event.day, event.fractionDigits, event.zeroTime}, {});
    board.Load(std::move(entries), std::move(sums));
    board.BuildStartList();
    // Each print takes the server time afresh, refreshes the board for that time and prints it
    // under the heading with the current server clock.
    auto print = [&] {
        const TimeValue now = ServerNow(clock, conn.ClockOffset());
        board.Refresh(now);
        out << BoardText(board, heading + "   " + ServerClockText(clock, conn.ClockOffset()), now, words) << std::flush;
    };
    // On a failed or empty reload the board keeps the entries it already holds; only a line on err
    // reports it.
    auto reload = [&] {
        std::vector<tIndivTulemus> fresh;
        if (conn.LoadClassResults(event.day, className, event.fractionDigits, event.zeroTime, fresh) && !fresh.empty())
            board.ReplaceEntries(std::move(fresh));
        else
            err << "vocamo-cli: reloading class " << className << " failed: " << conn.LastError() << "\n";
    };
    print();
    // Without --follow, one board is printed and the request connection is closed.
    if (!follow) {
        conn.Disconnect();
        return 0;
    }

    // Installed only for --follow, so that Ctrl-C or a termination request leaves the loop and
    // reaches the quit lines below.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    TcpLineTransport push;
    PushOpen state = OpenPush(push, host, port);
    TellPushState(state, err);
    // Pushing off is said once; the board then stays as loaded (the connection is kept, so a
    // server whose pushing is turned on later is heard without reconnecting).
    bool pushUp = state == PushOpen::Pushing || state == PushOpen::PushOff;
    while (!g_stop) {
        if (!pushUp) {
            // Retries are spaced 2 s apart; Close before each attempt drops the socket of the
            // connection that failed.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            push.Close();
            state = OpenPush(push, host, port);
            pushUp = state == PushOpen::Pushing || state == PushOpen::PushOff;
            // Failed attempts are retried silently; only the first failure and a lost connection
            // were reported.
            if (!pushUp) continue;
            TellPushState(state, err);
            // Finishers may have come while the push connection was down.
            err << "vocamo-cli: push connection reopened, class reloaded\n";
            reload();  // logs in again by itself when the server closed the request connection
            print();
            continue;
        }
        std::string line;
        // The 500 ms limit brings the loop back to test g_stop while no notifications arrive; a
        // timeout just goes round again.
        const auto read = push.ReadLine(line, 500);
        if (read == BlockingLineTransport::Read::Closed) {
            err << "vocamo-cli: push connection lost\n";
            pushUp = false;
            continue;
        }
        if (read != BlockingLineTransport::Read::Line) continue;
        const PushLineReading p = ReadPushLine(line);
        // Greetings, OK answers, unreadable lines and notifications for runners not on this class
        // board are all skipped.
        if (!p.message || !board.HasEntry(p.message->number)) continue;
        const TimeValue now = ServerNow(clock, conn.ClockOffset());
        board.ApplyPush(p.message->kind, p.message->number, p.message->time, p.message->status, now);
        // Each applied notification reprints the whole board after a blank line.
        out << "\n" << BoardText(board, heading + "   " + ServerClockText(clock, conn.ClockOffset()), now, words) << std::flush;
    }
    // quit goes to the push connection first; Disconnect then ends the request connection and
    // clears its address.
    push.SendLine("quit");
    conn.Disconnect();
    return 0;
}

}  // namespace orv
