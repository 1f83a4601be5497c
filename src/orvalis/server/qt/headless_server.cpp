// Headless server: settings, race check, the log queue and its output, signal handling through
// a socket pair.
#include "orvalis/server/qt/headless_server.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "orvalis/server/log_file.h"
#include "orvalis/server/log_queue.h"
#include "orvalis/server/qt/allow_list.h"
#include "orvalis/server/qt/data_server.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_settings.h"

namespace orv {
namespace {

int g_signalFd = -1;  // write end of the socket pair the signal handler pokes

void OnSignal(int) {
    if (g_signalFd >= 0) {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(g_signalFd, &c, 1);
    }
}

// A socket pair whose read end wakes the event loop when a stop signal arrives.
class SignalPipe {
public:
    SignalPipe() {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) throw HeadlessError("cannot create the signal pipe");
        g_signalFd = fds_[1];
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
    }
    ~SignalPipe() {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        g_signalFd = -1;
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int ReadFd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
};

ServerSettings LoadSettings(const std::string& eventDir) {
    ProgramSettings program;
    program.ReadFrom(IniFile::Load(JoinPath(eventDir, kSetupFileName)));
    return ServerSettingsFrom(program);
}

}  // namespace

int RunHeadlessServer(const HeadlessOptions& o, std::ostream& out) {
    if (!std::filesystem::exists(JoinPath(o.eventDir, kResultsFileName)))
        throw HeadlessError("no event database " + JoinPath(o.eventDir, kResultsFileName));
    ServerSettings settings = LoadSettings(o.eventDir);
    const int race = o.race.value_or(EventSettings::Load(o.eventDir).activeDay);
    if (o.port) settings.port = *o.port;
    if (o.maxClients) settings.maxClients = *o.maxClients;
    if (o.push) settings.push = *o.push;
    if (o.logSizeMb) settings.logFileMb = *o.logSizeMb;
    if (o.allowedClients) settings.allowedClients = *o.allowedClients;
    if (std::string bad; !AllowList::Parse(settings.allowedClients, &bad))
        throw HeadlessError("not an address or subnet in the allowed clients: " + bad);
    settings.debug = o.debug;
    settings.showLog = true;
    QHostAddress address(QString::fromStdString(o.address.value_or("0.0.0.0")));
    if (address.isNull()) throw HeadlessError("not an address: " + o.address.value_or(""));

    // The server's own connection: proves the database opens and the race exists, and is
    // closed when the server stops.
    Database db = ConnectResultsDatabase(o.eventDir);
    {
        Statement st = db.Prepare("SELECT eday FROM Event WHERE eday=?");
        st.Bind(1, race);
        if (!st.Step()) throw HeadlessError("the event has no race " + std::to_string(race));
    }

    std::unique_ptr<RotatingLogFile> file;
    if (o.logFile) {
        try {
            file = std::make_unique<RotatingLogFile>(*o.logFile, static_cast<uint64_t>(settings.logFileMb) * 1024 * 1024);
        } catch (const LogFileError& e) {
            throw HeadlessError(e.what());
        }
    }
    bool fileFailed = false;

    std::unique_ptr<QCoreApplication> ownApp;
    static int argc = 1;
    static char arg0[] = "orvalis-cli";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) ownApp = std::make_unique<QCoreApplication>(argc, argv);

    // Log lines go out on a thread of their own: a standard output nobody reads, or a slow
    // disk, never holds up a connection (lines are dropped and counted instead).
    LogQueue logQueue([&](const std::string& line, const std::atomic<bool>& stopping) {
        if (!file) return WriteLineToFd(o.logFd, line, stopping);
        try {
            file->Write(line);
            fileFailed = false;
        } catch (const LogFileError& e) {
            // Said once per run of failures, on the terminal, so a full disk is seen.
            if (!fileFailed) std::cerr << "orvalis-cli serve: " << e.what() << std::endl;
            fileFailed = true;
        }
        return true;
    });
    ServerLog log(SystemClock::Instance());
    log.SetSink([&logQueue](const std::string& line) { logQueue.Push(line); });
    ClientList clients;
    SignalPipe stopPipe;
    DataServer server({o.eventDir, race, settings, address}, log, clients, SystemClock::Instance());
    std::string error;
    if (!server.Start(&error)) throw HeadlessError("cannot listen on port " + std::to_string(settings.port) + ": " + error);
    // Both services are listening before anything is said; when the second cannot start,
    // neither runs.
    std::unique_ptr<QObject> companion;
    if (o.companion) {
        try {
            companion = o.companion(server, log);
        } catch (...) {
            server.Stop();
            log.SetSink({});
            throw;
        }
    }
    out << "listening on " << server.Address().toString().toStdString() << ":" << server.Port() << " race " << race
        << std::endl;
    QSocketNotifier notifier(stopPipe.ReadFd(), QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        notifier.setEnabled(false);
        log.LogLine("Server stopping");
        companion.reset();
        server.Stop();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    companion.reset();
    server.Stop();
    log.SetSink({});
    logQueue.Stop();
    db.Close();
    return 0;
}

}  // namespace orv
