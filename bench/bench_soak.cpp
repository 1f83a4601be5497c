// The soak: orvalis-cli serve with its web service as a process of its own, under a steady
// load for a few minutes (ORV_SOAK_SECONDS, default 180): 20 stations reading cards as fast
// as the replies come, 5 speakers asking for class results and split times, 5 push
// connections and 20 live result streams. Prints readouts, requests, events and errors, and
// the server's resident memory and descriptors (all, and those on results.abs) when the load
// has settled in and at its end, and before the clients came and after they left; the last
// column says whether each stayed flat, and a verdict line sums it up.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_event.h"
#include "bench_folder.h"
#include "line_client.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Twenty station threads, five speakers, five push connections and twenty web streams; the first
// three kinds share the data port, and the idle allowances further down are sized by their sum of
// 30.
constexpr int kStations = 20, kSpeakers = 5, kPushClients = 5, kStreams = 20;
// Passed to the event generator; the speakers also draw runner numbers from 1 to kRunners for
// their split-time requests.
constexpr int kRunners = 3000, kClasses = 30;

// Every client thread adds to one shared instance, so the fields are atomic; main reads them while
// the load runs and again after joining the threads.
struct Counters {
    std::atomic<long> readouts{0}, requests{0}, pushes{0}, streamEvents{0}, errors{0};
};

// The server process: its resident memory and descriptors from /proc.
struct Usage {
    // Read from the VmRSS line of /proc/<pid>/status, in kB; it stays 0 when that line is absent.
    long rssKb = 0;
    // One per entry of /proc/<pid>/fd, so it includes sockets, pipes and the log file as well as
    // database files.
    int fds = 0;
    // Entries whose link target ends in "results.abs", counted by a suffix match, so a path in any
    // folder counts.
    int fdsOnResults = 0;
};

Usage UsageOf(pid_t pid) {
    Usage u;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // Reads whitespace-separated tokens until the VmRSS key, then takes the number after it and
    // stops.
    for (std::string key; status >> key;) {
        if (key == "VmRSS:") {
            status >> u.rssKb;
            break;
        }
    }
    std::error_code ec;
    // With an error_code the iteration ends quietly when the process or its fd folder is gone, and
    // the counts stay 0.
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        ++u.fds;
        std::error_code lec;
        // A link that cannot be read gives an empty target, which is counted in fds but not in
        // fdsOnResults.
        const std::string target = fs::read_symlink(e.path(), lec).string();
        if (target.size() >= 11 && target.compare(target.size() - 11, 11, "results.abs") == 0) ++u.fdsOnResults;
    }
    return u;
}

int ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// An unset variable and an empty one both give the fallback.
std::string EnvText(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// Takes its own copy of the lines and cycles through them until stop; each readout waits up to 10
// s for a reply starting with "S ".
void Station(int port, std::vector<std::string> lines, const std::atomic<bool>& stop, Counters& c) {
    orv::test::LineClient s(port);
    s.ReadLine();
    if (s.Ask("si") != "OK") ++c.errors;
    // The index wraps to 0 after the last line, so a station keeps resending its cards for the
    // whole run.
    for (size_t i = 0; !stop; i = (i + 1) % lines.size()) {
        s.Send(lines[i]);
        if (s.ReadLine(10000).rfind("S ", 0) == 0) {
            ++c.readouts;
        } else {
            ++c.errors;
            // Any other reply, a timeout or a closed socket counts as one error; the station then
            // reconnects, reads the greeting and sends "si" again before its next line.
            s.Connect(port);  // a lost connection comes back, as a station's does
            s.ReadLine();
            s.Ask("si");
        }
    }
    s.Send("quit");
}

// Loops every 200 ms: one class-result request for a random class, then one split-time request for
// a random runner number.
void Speaker(int port, std::vector<std::string> classes, const std::atomic<bool>& stop, Counters& c) {
    orv::test::LineClient s(port);
    s.ReadLine();
    s.Ask("n Speaker");
    // Seeded with the port, so all five speakers draw the same sequence of classes and numbers.
    std::mt19937 random(static_cast<unsigned>(port));
    while (!stop) {
        const std::string& cls = classes[random() % classes.size()];
        s.Send("c 1;" + cls);
        std::string line;
        // Lines starting with "C " are skipped until the one that ends the answer; only an "L "
        // line counts as a request.
        do line = s.ReadLine(10000);
        while (line.rfind("C ", 0) == 0);
        if (line.rfind("L ", 0) == 0) ++c.requests;
        else ++c.errors;
        s.Send("d " + std::to_string(1 + random() % kRunners) + ";1");
        const std::string d = s.ReadLine(10000);
        // A number that is not in the event is answered with Wrong Number, and that still counts
        // as a served request, not an error.
        if (d.rfind("D ", 0) == 0 || d == "E \"Wrong Number\"") ++c.requests;
        else ++c.errors;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    s.Send("quit");
}

// Waits in 500 ms reads so it can notice stop; each "Z " line counts as one push.
void PushClient(int port, const std::atomic<bool>& stop, Counters& c) {
    orv::test::LineClient s(port);
    s.ReadLine();
    if (s.Ask("push") != "OK") ++c.errors;
    while (!stop) {
        const std::string line = s.ReadLine(500);
        if (line.rfind("Z ", 0) == 0) ++c.pushes;
        else if (line == "<closed>") {
            ++c.errors;
            return;
        }
    }
    s.Send("quit");
}

// A raw HTTP/1.1 request to /api/stream, read with poll so that stop is checked at least every 500
// ms.
void Stream(int port, const std::atomic<bool>& stop, Counters& c) {
    const int fd = ConnectTo(port);
    if (fd < 0) {
        ++c.errors;
        return;
    }
    const std::string request = "GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string tail;
    while (!stop) {
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted poll just loops again; only a read of 0 or less ends the
        // stream with an error.
        if (::poll(&p, 1, 500) <= 0) continue;
        char buf[8192];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
            ++c.errors;
            break;
        }
        tail.append(buf, static_cast<size_t>(n));
        // Counts every "event: " marker now in the buffer, including any that started in the
        // previous read.
        for (size_t at = tail.find("event: "); at != std::string::npos; at = tail.find("event: ", at + 1)) ++c.streamEvents;
        const size_t keep = tail.rfind("event: ");
        // The last marker loses its first letter, so it is not counted twice, and the text after
        // it stays so that a marker split over two reads is found; e.g. "vent: a\n\nev" followed
        // by "ent: b" gives exactly one new match.
        tail = keep == std::string::npos ? std::string() : tail.substr(keep + 1);
    }
    ::close(fd);
}

// orvalis-cli serve with the web service; its ports from its output file.
struct Serve {
    pid_t pid = -1;
    int dataPort = 0, webPort = 0;
};

// Forks the cli with both ports set to 0, then polls its stdout file and its log every 50 ms for
// up to 60 s until both chosen ports have been read.
Serve StartServe(const std::string& cli, const std::string& dir) {
    Serve s;
    const std::string out = dir + "/serve.out";
    const std::string log = dir + "/server.log", root = dir + "/localweb", program = dir + "/program";
    // In the child, stdout and stderr both go to serve.out; if execl fails the child leaves with
    // 127 and the ports are never found.
    s.pid = fork();
    if (s.pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(cli.c_str(), cli.c_str(), "serve", dir.c_str(), "--port", "0", "--address", "127.0.0.1", "--web-port",
              "0", "--web-root", root.c_str(), "--program-dir", program.c_str(), "--push", "on", "--max-clients", "60",
              "--log", log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Returns with a port still 0 when the deadline passes, and main takes that as a failed start.
    const auto end = Clock::now() + std::chrono::seconds(60);
    while ((s.dataPort == 0 || s.webPort == 0) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream f(out);
        const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const size_t d = text.find("listening on 127.0.0.1:");
        if (d != std::string::npos && text.find(" race ", d) != std::string::npos) s.dataPort = std::atoi(text.c_str() + d + 23);
        std::ifstream l(dir + "/server.log");
        const std::string logText((std::istreambuf_iterator<char>(l)), std::istreambuf_iterator<char>());
        const size_t w = logText.find("WebService: http://127.0.0.1:");
        if (w != std::string::npos) s.webPort = std::atoi(logText.c_str() + w + 29);
    }
    return s;
}

// flat false prints NO in capitals so a failed row stands out.
void Row(const char* what, long a, long b, bool flat, const char* unit) {
    std::printf("| %-34s | %10ld %-3s | %10ld %-3s | %-4s |\n", what, a, unit, b, unit, flat ? "yes" : "NO");
}

}  // namespace

int main() {
    // A value that is not a number gives 0 seconds; settle is then 1 s and the measured span is
    // still at least 1 s.
    const int seconds = std::atoi(EnvText("ORV_SOAK_SECONDS", "180").c_str());
    const std::string cli = EnvText("ORV_BIN_DIR", ORV_DEFAULT_BIN_DIR) + "/orvalis-cli";
    if (!fs::exists(cli)) {
        std::printf("soak: %s not built\n", cli.c_str());
        return 0;
    }
    orv::bench::TempFolder folder("soak");
    const std::string dir = folder.path.string();
    fs::create_directories(dir + "/localweb");
    std::ofstream(dir + "/localweb/index.html") << "soak";
    orv::bench::GenerateInChild(dir, 1, kRunners, kClasses, 2026);

    std::vector<std::string> readouts, classes;
    {
        orv::Database db = orv::ConnectResultsDatabase(dir);
        orv::Statement st = db.Prepare(
            "SELECT v.chipnr, r.starttime FROM Runner v JOIN Result r ON r.runner_id = v.id AND r.eday = 1 "
            "WHERE r.starttime >= 0 AND v.chipnr <> '' AND (SELECT count(*) FROM Runner o WHERE o.chipnr = v.chipnr) = 1");
        // 36000 * 100 = 3,600,000.
        const int zero = 36000 * 100;  // finish times of day; their place in the day does not matter here
        while (st.Step())
            readouts.push_back("s " + st.Text(0) + ";-1;0;" + std::to_string(zero + st.Int(1) + 250000) + ";8;0");
        orv::Statement cl = db.Prepare("SELECT shortname FROM Class ORDER BY id");
        while (cl.Step()) classes.push_back(cl.Text(0));
    }
    // Each of the 20 stations needs at least one line, because Station takes its index modulo the
    // size of its list.
    if (readouts.size() < static_cast<size_t>(kStations) || classes.empty()) {
        std::printf("soak: the generated event has too few runners with cards\n");
        return 1;
    }

    Serve serve = StartServe(cli, dir);
    if (serve.dataPort == 0 || serve.webPort == 0) {
        std::printf("soak: the server did not start\n");
        if (serve.pid > 0) kill(serve.pid, SIGKILL);
        return 1;
    }
    // Taken before any client connects, as the base for the idle rows.
    const Usage idleBefore = UsageOf(serve.pid);

    Counters c;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < kStations; ++i) {
        std::vector<std::string> mine;
        // Round-robin split: station 3 gets readouts 3, 23, 43 and so on, so no two stations send
        // the same card.
        for (size_t k = static_cast<size_t>(i); k < readouts.size(); k += kStations) mine.push_back(readouts[k]);
        clients.emplace_back(Station, serve.dataPort, std::move(mine), std::cref(stop), std::ref(c));
    }
    for (int i = 0; i < kSpeakers; ++i) clients.emplace_back(Speaker, serve.dataPort, classes, std::cref(stop), std::ref(c));
    for (int i = 0; i < kPushClients; ++i) clients.emplace_back(PushClient, serve.dataPort, std::cref(stop), std::ref(c));
    for (int i = 0; i < kStreams; ++i) clients.emplace_back(Stream, serve.webPort, std::cref(stop), std::ref(c));

    // A sixth of the run, kept between 1 and 15 s: 180 s gives 15, 30 s gives 5, and 5 s gives 1.
    const int settle = std::min(15, std::max(1, seconds / 6));
    std::this_thread::sleep_for(std::chrono::seconds(settle));
    const Usage start = UsageOf(serve.pid);
    const long readoutsAtStart = c.readouts;
    // The measured span is the rest of the run, at least 1 s (165 s for the default 180); readouts
    // per second is divided by the same span.
    std::this_thread::sleep_for(std::chrono::seconds(std::max(1, seconds - settle)));
    const Usage end = UsageOf(serve.pid);
    const long readoutsMeasured = c.readouts - readoutsAtStart;
    stop = true;
    for (std::thread& t : clients) t.join();
    // The server closes what the clients left.
    Usage idleAfter = UsageOf(serve.pid);
    // Polls for up to 50 × 100 ms = 5 s until the server has closed its client descriptors back to
    // the idle count.
    for (int i = 0; i < 50 && idleAfter.fds > idleBefore.fds; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        idleAfter = UsageOf(serve.pid);
    }
    kill(serve.pid, SIGTERM);
    int status = 0;
    // The exit status is checked in the verdict; it is clean only if the server ends on SIGTERM
    // with exit code 0.
    waitpid(serve.pid, &status, 0);

    // Allows 10% growth plus 8 MB (8 × 1024 kB): a start of 100,000 kB passes up to 118,192 kB.
    const bool rssFlat = end.rssKb <= start.rssKb + start.rssKb / 10 + 8 * 1024;
    // Under load the descriptor counts may rise by at most 2 between the settled point and the
    // end.
    const bool fdsFlat = end.fds <= start.fds + 2;
    const bool resultsFlat = end.fdsOnResults <= start.fdsOnResults + 2;
    // After the clients leave, up to one descriptor is allowed for each line-protocol client.
    const bool idleFdsFlat = idleAfter.fds <= idleBefore.fds + kStations + kSpeakers + kPushClients;
    std::printf("soak: %d s (%d s to settle), %d stations, %d speakers, %d push clients, %d streams\n", seconds, settle,
                kStations, kSpeakers, kPushClients, kStreams);
    std::printf("readouts %ld (%.0f/s measured), speaker requests %ld, pushes %ld, stream events %ld, errors %ld\n",
                c.readouts.load(), static_cast<double>(readoutsMeasured) / std::max(1, seconds - settle),
                c.requests.load(), c.pushes.load(), c.streamEvents.load(), c.errors.load());
    std::printf("| %-34s | %14s | %14s | %-4s |\n", "server", "start", "end", "flat");
    std::printf("|%s|%s|%s|%s|\n", std::string(36, '-').c_str(), std::string(16, '-').c_str(),
                std::string(16, '-').c_str(), std::string(6, '-').c_str());
    Row("resident memory", start.rssKb / 1024, end.rssKb / 1024, rssFlat, "MB");
    Row("descriptors under load", start.fds, end.fds, fdsFlat, "");
    Row("descriptors on results.abs", start.fdsOnResults, end.fdsOnResults, resultsFlat, "");
    Row("descriptors idle (before, after)", idleBefore.fds, idleAfter.fds, idleFdsFlat, "");
    // SQLite keeps a closed connection's descriptor for reuse while other connections of the
    // process hold locks on the file: bounded by the most connections open at once.
    const bool idleResultsFlat =
        idleAfter.fdsOnResults <= idleBefore.fdsOnResults + kStations + kSpeakers + kPushClients;
    Row("results.abs idle (before, after)", idleBefore.fdsOnResults, idleAfter.fdsOnResults, idleResultsFlat, "");
    // Any error seen by any client, even a single one, makes the verdict fail.
    const bool ok = rssFlat && fdsFlat && resultsFlat && idleFdsFlat && idleResultsFlat && c.errors == 0 &&
                    WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A report, not a gate: the other benchmarks of ./do bench still run.
    std::printf("soak verdict: %s\n", ok ? "flat, no errors, clean stop" : "NOT FLAT, errors or an unclean stop");
    return 0;
}
