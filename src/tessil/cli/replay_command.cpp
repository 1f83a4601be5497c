// tessil-cli replay FILE: sends the readouts of a raw backup file to the data server through the readout flow
// (and its outbox), prints the log, and exits once every readout was answered: 0, or 1 when the server could not
// be reached before SIGINT/SIGTERM (what waits stays in the outbox for the next run).
#include <iostream>

#include "tessil/cli/cli_command.h"
#include "tessil/cli/cli_options.h"
#include "tessil/cli/headless_loop.h"
#include "tessil/flow/backup_replay.h"
#include "tessil/flow/qt/station_session.h"

namespace orv::cli {

// The steps are: parse the options, read the whole backup file, start the session, feed the
// selected lines through BackupReplay, then wait until the replay has finished and nothing waits
// for an answer, or until a signal arrives.
int RunReplay(std::span<const std::string> args, CliIo& io) {
    FlowSettings settings;
    std::string file;
    int delay = 100;
    std::vector<int32_t> cards;
    try {
        const CliOptions o = ParseCliOptions(args, {"--server", "--delay", "--cards", "--workdir", "--reply-ms"}, {});
        if (o.positional.size() != 1) throw UsageError("replay needs exactly one FILE");
        file = o.positional[0];
        const auto server = o.Value("--server");
        if (!server) throw UsageError("--server HOST:PORT is needed");
        const auto address = ParseServerAddress(*server);
        if (!address) throw UsageError("--server takes HOST:PORT, not " + *server);
        settings.host = address->host;
        settings.port = address->port;
        settings.workDir = o.Value("--workdir").value_or(".");
        settings.replyMs = o.Number("--reply-ms", 2000, 10, 600000);
        // A value of -1 turns the delay into a question before each card; any other value is a
        // pause of up to an hour.
        delay = o.Number("--delay", 100, -1, 3600000);
        if (const auto c = o.Value("--cards")) cards = ParseCardList(*c);
    } catch (const UsageError& e) {
        io.err << "tessil-cli replay: " << e.what() << "\n" << UsageLine("replay") << "\n";
        return kExitUsage;
    }
    std::vector<BackupLine> lines;
    try {
        // The whole file is read before any network work, and an unreadable file exits with
        // kExitFailed.
        lines = ReadBackupFile(file);
    } catch (const std::exception& e) {
        io.err << "tessil-cli replay: " << file << ": " << e.what() << "\n";
        return kExitFailed;
    }

    HeadlessLoop loop;
    StationSession session(settings);
    ReadoutFlow& flow = session.Flow();
    flow.observer.log = [&io](const std::string& line) { io.out << line << std::endl; };
    BackupReplay replay(flow, session.Timer());
    bool replayDone = false;
    // Both conditions must hold, and either can become true last, so both the status observer and
    // the replay's end call this. For example: the last card is sent and the replay is done with 1
    // waiting, so the loop goes on; when the server answers, the status shows 0 waiting and the
    // loop quits.
    auto maybeQuit = [&] {
        if (replayDone && flow.Status().waiting == 0) loop.Quit();
    };
    flow.observer.status = [&](const FlowStatus&) { maybeQuit(); };

    // The callback of the card being asked about; it is empty when no question is open. It is
    // moved out before it is called, so each question gets one answer, and a new question raised
    // during that call can set it again.
    std::function<void(BackupReplay::Answer)> pendingAnswer;
    bool inputEnded = false;  // no answer can come any more: the replay stops at the next question
    auto stopForEndOfInput = [&] {
        if (!pendingAnswer) return;
        io.err << "tessil-cli replay: standard input ended: replay stopped\n";
        auto answer = std::move(pendingAnswer);
        pendingAnswer = nullptr;
        answer(BackupReplay::Answer::Stop);
    };
    loop.OnInputLine(
        [&](const std::string& line) {
            if (!pendingAnswer) return;
            auto answer = std::move(pendingAnswer);
            pendingAnswer = nullptr;
            // "q" stops, "s" skips, and any other line, an empty Enter included, sends the card.
            answer(line == "q" ? BackupReplay::Answer::Stop
                               : (line == "s" ? BackupReplay::Answer::Skip : BackupReplay::Answer::Send));
        },
        [&] {
            inputEnded = true;
            stopForEndOfInput();
        });
    try {
        // The session starts with an empty device and normal speed, and a failure ends the command
        // before any line is replayed.
        session.Start("", false);
    } catch (const std::exception& e) {
        io.err << "tessil-cli replay: " << e.what() << "\n";
        return kExitFailed;
    }
    replay.Start(
        replay.Select(lines, cards), delay,
        [&](int32_t card, std::function<void(BackupReplay::Answer)> answer) {
            io.out << "Next:" << card << "   (Enter sends, s skips, q stops)" << std::endl;
            pendingAnswer = std::move(answer);
            // When input has already ended, the question is answered with Stop at once instead of
            // waiting for a line that cannot come.
            if (inputEnded) stopForEndOfInput();
        },
        [&] {
            replayDone = true;
            maybeQuit();
        });
    loop.Run();
    // waiting is read before Stop. After a signal it can be above 0, which gives exit 1; those
    // readouts stay in the outbox.
    const size_t waiting = flow.Status().waiting;
    session.Stop();
    if (waiting > 0) {
        io.err << "tessil-cli replay: " << waiting << " readout(s) still wait in the outbox\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace orv::cli
