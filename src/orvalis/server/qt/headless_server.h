// The data server without a window: runs on an event directory until SIGINT or SIGTERM,
// writing its log to stdout or a file (capped, with one older file kept as FILE.1). Settings
// come from the event's "setup.ini" and the race from "event.ini" (ActiveDay); options
// override them.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class QObject;

namespace orv {

class DataServer;
class ServerLog;

struct HeadlessOptions {
    std::string eventDir;
    std::string programDir;  // prepared program directory ("localweb", shared lists)
    std::optional<int> race;
    std::optional<int> port;
    std::optional<std::string> address;
    std::optional<int> maxClients;
    std::optional<bool> push;
    std::optional<std::string> logFile;
    int logFd = 1;                              // where log lines go without a log file (stdout)
    std::optional<int> logSizeMb;               // cap of the log file
    std::optional<std::string> allowedClients;  // "A,B,C/24"
    bool debug = false;
    // A service started beside the data server once it listens (the web service), ended
    // before the data server stops. May throw HeadlessError.
    std::function<std::unique_ptr<QObject>(DataServer& server, ServerLog& log)> companion;
};

// A start-up failure (no event database, unknown race, port in use).
class HeadlessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs the server; prints "listening on ADDRESS:PORT race R" on `out` once the data server and
// its companion both listen, and returns 0 after a clean stop. Needs no QCoreApplication (creates one when there is none).
// Throws HeadlessError.
int RunHeadlessServer(const HeadlessOptions& options, std::ostream& out);

}  // namespace orv
