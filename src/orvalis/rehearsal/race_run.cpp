// Running a rehearsal race through the real programs.
#include "orvalis/rehearsal/race_run.h"

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>

#include "orvalis/rehearsal/child_process.h"
#include "orvalis/rehearsal/expectation.h"
#include "orvalis/rehearsal/http_client.h"
#include "orvalis/rehearsal/json_scan.h"

namespace fs = std::filesystem;

namespace orv::rehearsal {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kAnswerDeadline = 30;  // seconds a card waits for its answer before the station moves on
constexpr int kStartDeadlineMs = 60000;

// Formats seconds of day as hours, minutes and seconds, with hours taken mod 24: 37230 gives
// 10:20:30. The hand corrections pass this with --local-time.
std::string ClockOfDay(int32_t seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    return buf;
}

// One readout station: a card simulator and the tessil-cli reader attached to the device it
// prints. It holds at most one card at a time.
struct Station {
    ChildProcess sim, tessil;
    std::string device;
    // The index is the same in run_.readouts and plan_.reads, because ReadCards sizes the readouts
    // to the reads.
    long current = -1;  // index into the readouts being read, -1 idle
    // The queue is matched in order against the simulator's reply lines in TakeStation. The front
    // entry tells whether an error means a card failed to go in.
    std::deque<bool> replies;  // commands awaiting the simulator's "ok" or "error: …": true for a card put in
    std::vector<std::string> tessilLog;
    // Every command must draw exactly one "ok" or "error" line, or the queue falls out of step
    // with the replies.
    void Command(const std::string& line, bool cardIn) {
        sim.WriteLine(line);
        replies.push_back(cardIn);
    }
};

// The last board a follower printed (the lines since its last "Metsas:" line), and when each runner's result
// first came onto the board's results.
struct BoardWatch {
    std::string className;
    ChildProcess process;
    std::vector<std::string> current;
    // The number of prints seen, counted by "Metsas: " lines. StartBoards waits until each board
    // has at least one.
    size_t printed = 0;
    // Settle reads this to tell whether the board has gone quiet.
    double lastOutput = 0;
    bool inResults = false;
    // A name gets a new time in seen only when one print shows it more often than any earlier
    // print did. A runner shown once in every print is timed once; two runners sharing a name get
    // a second time when both appear.
    std::map<std::string, int> shownNow, shownMost;  // name -> result lines in this print, and in any print so far
    void Take(const std::vector<std::string>& lines, double now,
              std::map<std::string, std::vector<double>>& seen) {
        for (const std::string& l : lines) {
            // A "Metsas: " line starts a new board: the lines kept so far and the counts for this
            // print are dropped.
            if (l.rfind("Metsas: ", 0) == 0) {
                current.clear();
                shownNow.clear();
                inResults = false;
                ++printed;
            }
            current.push_back(l);
            // Result lines are those between a "Tulemused" line and the next empty line.
            if (l == "Tulemused") {
                inResults = true;
            } else if (l.empty()) {
                inResults = false;
            } else if (inResults) {
                TakeResultLine(l, now, seen);
            }
        }
        // Only a batch that holds lines moves lastOutput, so an empty poll does not count as board
        // activity.
        if (!lines.empty()) lastOutput = now;
    }
    // A results line: mark, place (4), the name up to two blanks, club and result.
    void TakeResultLine(const std::string& l, double now, std::map<std::string, std::vector<double>>& seen) {
        // A line this short cannot reach past the mark and place columns to a name.
        if (l.size() < 6) return;
        // A place of three digits pushes the name one column on.
        const size_t from = l.find_first_not_of(' ', 5);
        if (from == std::string::npos) return;
        const size_t gap = l.find("  ", from);
        if (gap == std::string::npos) return;
        const std::string name = l.substr(from, gap - from);
        const int n = ++shownNow[name];
        // No higher count than in an earlier print means nothing new reached the board.
        if (n <= shownMost[name]) return;
        shownMost[name] = n;
        seen[name].push_back(now);
    }
    std::string Text() const {
        std::string t;
        for (const std::string& l : current) t += l + "\n";
        return t;
    }
};

// Drives one rehearsal race through the real programs and owns every child process. The stages in
// Run are run once and in order.
class Race {
public:
    Race(const RunOptions& o, const RacePlan& plan, std::ostream& progress, SettledTest settled)
        : o_(o), plan_(plan), progress_(progress), settled_(std::move(settled)), begin_(SteadyClock::now()) {}

    // The server's ports must exist before every later stage. Stations, stream and boards start
    // before the cards, so every answer and push is caught. Collect runs before Stop, because it
    // queries the web service and reads the running server's /proc entry.
    RaceRun Run() {
        StartServer();
        ChangeClasses();
        StartStream();
        StartStations();
        StartBoards();
        ReadCards();
        EnterCorrections();
        Settle();
        Collect();
        Stop();
        run_.wallSeconds = Now();
        return std::move(run_);
    }

private:
    // Every time stamp in run_ (answers, stream events, board sightings) is in seconds since the
    // Race was built.
    double Now() const { return std::chrono::duration<double>(SteadyClock::now() - begin_).count(); }
    std::string Bin(const std::string& name) const { return (fs::path(o_.binDir) / name).string(); }
    std::vector<std::string> WithProgramDir(std::vector<std::string> argv) const {
        if (!o_.programDir.empty()) {
            argv.push_back("--program-dir");
            argv.push_back(o_.programDir);
        }
        return argv;
    }

    // Reads lines from p until one passes want or the deadline passes; the line, or "".
    template <typename Want>
    std::string WaitLine(ChildProcess& p, Want want, int timeoutMs, std::vector<std::string>* keep = nullptr) {
        const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<std::string> lines;
        size_t seen = 0;
        while (SteadyClock::now() < end) {
            // The 100 ms poll bounds how late the deadline is noticed.
            pollfd pf{p.OutputFd(), POLLIN, 0};
            ::poll(&pf, 1, 100);
            const bool open = p.ReadLines(lines);
            for (; seen < lines.size(); ++seen) {
                if (keep) keep->push_back(lines[seen]);
                if (want(lines[seen])) return lines[seen];
            }
            // Once the output has closed, the lines already read are still tested before giving
            // up.
            if (!open) break;
        }
        return "";
    }

    void StartServer() {
        // "--port 0" lets the data server pick its own port, which is read back from its ready
        // line. The web port is chosen beforehand.
        port_ = 0;
        run_.webPort = FreeLoopbackPort();
        server_.Start(WithProgramDir({Bin("orvalis-cli"), "serve", o_.eventDir, "--race", std::to_string(o_.race),
                                      "--port", "0", "--address", "127.0.0.1", "--push", "on", "--max-clients", "100",
                                      "--web-port", std::to_string(run_.webPort)}),
                      (fs::path(o_.workDir) / "server.err").string());
        const std::string ready =
            WaitLine(server_, [](const std::string& l) { return l.find("listening on 127.0.0.1:") != std::string::npos; },
                     kStartDeadlineMs);
        if (ready.empty()) throw std::runtime_error("the data server did not start (see server.err)");
        port_ = std::atoi(ready.c_str() + ready.find("127.0.0.1:") + 10);
        // The web service starts right after the data server.
        for (int i = 0; i < 200; ++i) {
            const auto a = HttpGet(run_.webPort, "/api/event", 2000);
            if (a && a->status == 200) return;
            ::poll(nullptr, 0, 100);
        }
        throw std::runtime_error("the web service did not answer on port " + std::to_string(run_.webPort));
    }

    // The check-in desk's runner update, as its page sends it (the form's fields, here the first name as it is and
    // the new class), then the desk's search to see the change was made.
    void ChangeClasses() {
        // The first name comes from the last planned runner with that number, and is empty if none
        // has it.
        for (const ClassChange& c : plan_.classChanges) {
            std::string firstName;
            for (const PlannedRunner& r : plan_.runners)
                if (r.starter.number == c.number) firstName = r.starter.firstName;
            const auto a = HttpGet(run_.webPort, "/?sx=" + std::to_string(c.runnerId) + "&firstname=" + UrlEncode(firstName) +
                                                     "&class=" + UrlEncode(c.toClass), 10000);
            // The move counts as made only if the search by start number returns exactly one entry
            // whose "cl" equals the new class. A failure is recorded as a problem and the run goes
            // on.
            const auto found = HttpGet(run_.webPort, "/?fs1=" + std::to_string(c.number), 10000);
            std::string now;
            if (found)
                if (const auto list = JsonArray(found->body); list && list->size() == 1)
                    if (const auto o = JsonObject(list->front()); o && o->count("cl")) now = o->at("cl");
            if (now != c.toClass)
                run_.problems.push_back("moving nr " + std::to_string(c.number) + " to class " + c.toClass +
                                        " at the check-in desk failed: " +
                                        (a ? a->body.substr(0, 80) : std::string("no answer")) + " (class now \"" + now + "\")");
        }
    }

    void StartStream() { stream_.Open(run_.webPort, "/api/stream?since=0"); }

    void StartStations() {
        // A "pdf:" value gives each station its own ticket folder under the given path, listed in
        // ticketDirs. Any other non-empty value is passed to every reader unchanged.
        std::string print = o_.print;
        for (int i = 0; i < o_.stations; ++i) {
            auto s = std::make_unique<Station>();
            s->sim.Start({Bin("sisim")}, (fs::path(o_.workDir) / ("sisim" + std::to_string(i + 1) + ".err")).string());
            s->device = WaitLine(s->sim, [](const std::string& l) { return l.rfind("/dev/", 0) == 0; }, kStartDeadlineMs);
            if (s->device.empty()) throw std::runtime_error("the station simulator did not start");
            const fs::path dir = fs::path(o_.workDir) / ("station" + std::to_string(i + 1));
            fs::create_directories(dir);
            std::vector<std::string> argv = {Bin("tessil-cli"), "read", "--port", s->device, "--server",
                                             "127.0.0.1:" + std::to_string(port_), "--workdir", dir.string()};
            if (print.rfind("pdf:", 0) == 0) {
                const fs::path tickets = fs::path(print.substr(4)) / ("station" + std::to_string(i + 1));
                fs::create_directories(tickets);
                run_.ticketDirs.push_back(tickets.string());
                argv.push_back("--print");
                argv.push_back("pdf:" + tickets.string());
            } else if (!print.empty()) {
                argv.push_back("--print");
                argv.push_back(print);
            }
            s->tessil.Start(argv);
            stations_.push_back(std::move(s));
        }
        // The readers are awaited only after all have been started, so they connect side by side.
        // Each one must print "Connected" and a line beginning " SPORTident:"; its lines go into
        // tessilLog.
        for (auto& s : stations_) {
            bool connected = false, station = false;
            WaitLine(s->tessil, [&](const std::string& l) {
                connected = connected || l == "Connected";
                station = station || l.rfind(" SPORTident:", 0) == 0;
                return connected && station;
            }, kStartDeadlineMs, &s->tessilLog);
            if (!connected || !station) throw std::runtime_error("a readout station did not connect (" + s->device + ")");
        }
    }

    // Starts one follower per class, in sorted class-name order, up to maxBoards. All of them
    // share boards.err.
    void StartBoards() {
        std::set<std::string> classes;
        for (const PlannedRunner& r : plan_.runners) classes.insert(r.starter.className);
        for (const std::string& c : classes) {
            if (boards_.size() >= o_.maxBoards) break;
            auto b = std::make_unique<BoardWatch>();
            b->className = c;
            b->process.Start({Bin("vocamo-cli"), "board", "--server", "127.0.0.1:" + std::to_string(port_), "--class", c,
                              "--race", std::to_string(o_.race), "--follow"},
                             (fs::path(o_.workDir) / "boards.err").string());
            boards_.push_back(std::move(b));
        }
        // Each board prints once when loaded; its push connection is open before it waits for lines.
        const auto end = SteadyClock::now() + std::chrono::milliseconds(kStartDeadlineMs);
        for (;;) {
            Pump(50);
            bool all = true;
            // A board whose output has closed counts as ready, so a follower that died does not
            // hold up the whole wait.
            for (const auto& b : boards_) all = all && (b->printed > 0 || !b->process.OutputOpen());
            if (all) break;
            if (SteadyClock::now() > end) {
                run_.problems.push_back("a speaker board did not print its first board in time");
                break;
            }
        }
        Pump(500);  // push connections registered
    }

    // Polls every output once (up to waitMs) and takes what came.
    void Pump(int waitMs) {
        // Negative descriptors (sources not open) are skipped. After one shared poll every source
        // is read whichever woke it, and all that came is stamped with the same time.
        std::vector<pollfd> fds;
        auto add = [&](int fd) {
            if (fd >= 0) fds.push_back({fd, POLLIN, 0});
        };
        add(server_.OutputFd());
        add(stream_.Fd());
        for (auto& s : stations_) {
            add(s->sim.OutputFd());
            add(s->tessil.OutputFd());
        }
        for (auto& b : boards_) add(b->process.OutputFd());
        ::poll(fds.data(), fds.size(), waitMs);
        const double now = Now();
        std::vector<std::string> lines;
        // The server's lines are read and thrown away.
        server_.ReadLines(lines);
        lines.clear();
        std::vector<std::string> data;
        stream_.Read(data);
        for (const std::string& d : data)
            if (auto e = ReadStreamEvent(d)) {
                run_.stream.push_back({now, *e});
                lastStream_ = now;
            }
        for (size_t i = 0; i < stations_.size(); ++i) TakeStation(i, now);
        for (auto& b : boards_) {
            lines.clear();
            b->process.ReadLines(lines);
            b->Take(lines, now, run_.boardSeen[b->className]);
        }
    }

    void TakeStation(size_t index, double now) {
        Station& s = *stations_[index];
        std::vector<std::string> lines;
        s.sim.ReadLines(lines);
        for (const std::string& l : lines) {
            const bool error = l.rfind("error", 0) == 0;
            // Lines that are neither "ok" nor start with "error" are ignored, and so are replies
            // with nothing queued.
            if ((l != "ok" && !error) || s.replies.empty()) continue;
            const bool cardIn = s.replies.front();
            s.replies.pop_front();
            if (!error) continue;
            run_.problems.push_back("station " + std::to_string(index + 1) + " simulator: " + l);
            // An error to a card-in command frees the station, so ReadCards moves on; that readout
            // keeps no answer.
            if (cardIn) s.current = -1;  // no card went in: no answer will come
        }
        lines.clear();
        s.tessil.ReadLines(lines);
        for (const std::string& l : lines) {
            // "!! RENT !!" is 10 characters; atol skips the blank after it and reads the chip
            // number, so "!! RENT !! 2100345" gives 2100345.
            if (l.rfind("!! RENT !!", 0) == 0) run_.rentalWarnings.push_back(static_cast<int32_t>(std::atol(l.c_str() + 10)));
            const auto a = ReadStationAnswer(l);
            if (!a || s.current < 0) continue;
            Readout& r = run_.readouts[static_cast<size_t>(s.current)];
            // An answer for another chip than the card in this station is ignored, and the station
            // keeps waiting.
            if (a->chip != plan_.reads[r.read].chip) continue;
            r.answer = a;
            r.answered = now;
            ++answered_;
            // The card is taken out right after its own answer, which leaves the station free for
            // the next due card.
            s.Command("out", false);
            s.current = -1;
        }
    }

    // Seconds after the first card at which card i goes in.
    double Due(size_t i) const {
        // With a fixed rate the cards are spaced evenly over all stations: a rate of 2, 3 stations
        // and speed 1 put card i in at i*10 s.
        if (o_.ratePerStation > 0)
            return static_cast<double>(i) * 60.0 / (o_.ratePerStation * o_.stations) / o_.speed;
        const double first = plan_.reads.empty() ? 0 : plan_.reads.front().due;
        // Otherwise the plan's readout times are used relative to the first, divided by speed:
        // dues 36000 and 36600 at speed 10 give 0 and 60 s. The reads are sorted by due, so the
        // front is the earliest.
        return (plan_.reads[i].due - first) / o_.speed;
    }

    void ShowProgress(const char* stage) {
        const double now = Now();
        // Shows progress at most once a second while cards are still to go in; "\r" rewrites the
        // same terminal line.
        if (now - lastProgress_ < 1 && next_ < plan_.reads.size()) return;
        lastProgress_ = now;
        char buf[160];
        std::snprintf(buf, sizeof buf, "\r%s: %zu/%zu cards in, %zu answered, %zu stream events, %.0f s   ", stage,
                      next_, plan_.reads.size(), answered_, run_.stream.size(), now);
        progress_ << buf << std::flush;
    }

    void ReadCards() {
        run_.readouts.resize(plan_.reads.size());
        const double start = Now();
        // Due times are counted from the moment reading begins, not from when the Race was built.
        const double offset = start;
        for (;;) {
            const double now = Now();
            // Due cards go, in plan order, to the idle stations in index order. The loop ends once
            // every card is in and every station is idle.
            for (size_t i = 0; i < stations_.size(); ++i) {
                Station& s = *stations_[i];
                if (s.current >= 0) {
                    Readout& r = run_.readouts[static_cast<size_t>(s.current)];
                    // After 30 s without an answer the card is taken out and the readout stays
                    // unanswered.
                    if (now - r.cardIn > kAnswerDeadline) {  // no answer: take the card out and go on
                        s.Command("out", false);
                        s.current = -1;
                    }
                    continue;
                }
                if (next_ >= plan_.reads.size() || Due(next_) + offset > now) continue;
                Readout& r = run_.readouts[next_];
                r.read = next_;
                r.station = static_cast<int>(i + 1);
                r.cardIn = now;
                s.current = static_cast<long>(next_);
                s.Command(SimulatorCommand(plan_.reads[next_]), true);
                ++next_;
            }
            bool busy = false;
            for (auto& s : stations_) busy = busy || s->current >= 0;
            if (!busy && next_ >= plan_.reads.size()) break;
            // An idle wait polls every 5 ms, so a card goes in close to its due time.
            Pump(busy ? 20 : 5);
            ShowProgress("reading");
        }
        double last = start;
        // readSeconds spans from the start of reading to the latest answer time among the
        // readouts.
        for (const Readout& r : run_.readouts) last = std::max(last, r.answered);
        run_.readSeconds = last - start;
        ShowProgress("read");
        progress_ << "\n";
    }

    void EnterCorrections() {
        // Each correction runs orvalis-cli result and is given 60 s. All outputs are pumped
        // meanwhile, so the pushes the correction causes are caught as they come.
        for (const HandCorrection& c : plan_.corrections) {
            std::vector<std::string> argv = {Bin("orvalis-cli"), "result", o_.eventDir, "--race", std::to_string(o_.race),
                                             "--number", std::to_string(c.number)};
            if (c.kind == CorrectionKind::Disqualify) {
                argv.insert(argv.end(), {"--status", "DQ"});
            } else {
                // The planned finish lies after the runner's last punch: a correction the program takes without
                // --force, so a refusal of a sound correction shows up as a problem of the run.
                argv.insert(argv.end(), {"--finish", ClockOfDay(c.finish), "--local-time"});
            }
            ChildProcess p;
            p.Start(WithProgramDir(argv));
            std::vector<std::string> out;
            const auto end = SteadyClock::now() + std::chrono::seconds(60);
            // It stays -1 if the time runs out, and that counts as a failure.
            int status = -1;
            while (p.Running() && SteadyClock::now() < end) {
                Pump(20);
                std::vector<std::string> lines;
                p.ReadLines(lines);
                out.insert(out.end(), lines.begin(), lines.end());
                // Once the output closes, Wait collects the exit status and any last lines.
                if (!p.OutputOpen()) status = p.Wait(30000, &out);
            }
            if (status != 0) {
                std::string text;
                for (const std::string& l : out) text += " " + l;
                run_.problems.push_back("hand correction of nr " + std::to_string(c.number) + " failed:" + text);
            }
        }
    }

    // Waits until the boards and the stream show what they should (the corrections' pushes included) and have
    // been quiet for a second, or have been quiet for 10 s without, at most two minutes: a live page that falls
    // behind under load gets time to catch up, and its lag is measured.
    void Settle() {
        const double begin = Now();
        double lastLook = begin;
        for (;;) {
            Pump(100);
            const double now = Now();
            // The latest output of the stream or any board tells how long everything has been
            // quiet.
            double last = lastStream_;
            for (const auto& b : boards_) last = std::max(last, b->lastOutput);
            // Stops after 120 s in all, or after 10 s of quiet.
            if (now - begin > 120 || now - last > 10) break;
            // After a second of quiet, at most once a second, the boards' text is copied into run_
            // and settled_ is asked. An empty settled_ leaves only the time limits.
            if (now - last > 1 && now - lastLook > 1 && settled_) {
                lastLook = now;
                for (const auto& b : boards_) run_.boards[b->className] = b->Text();
                if (settled_(run_)) break;
            }
        }
    }

    void Collect() {
        std::set<std::string> classes;
        for (const PlannedRunner& r : plan_.runners) classes.insert(r.starter.className);
        for (const std::string& c : classes) {
            // One live answer per class. A failed or non-200 request stores an empty string.
            const auto a = HttpGet(run_.webPort, "/api/results?class=" + UrlEncode(c) + "&race=" + std::to_string(o_.race),
                                   10000);
            run_.liveAnswers[c] = (a && a->status == 200) ? a->body : std::string();
        }
        // Linux's status file gives VmRSS (the server's current resident memory) and VmHWM (its
        // peak), both in kB. atol skips the blanks after the label.
        std::ifstream st("/proc/" + std::to_string(server_.Pid()) + "/status");
        std::string line;
        while (std::getline(st, line)) {
            if (line.rfind("VmRSS:", 0) == 0) run_.serverRssKb = std::atol(line.c_str() + 6);
            if (line.rfind("VmHWM:", 0) == 0) run_.serverPeakRssKb = std::atol(line.c_str() + 6);
        }
    }

    // Every byte except letters, digits, '-', '_' and '.' becomes %XX: a space gives %20, and
    // UTF-8 "ä" gives %C3%A4. In the C locale isalnum holds only for ASCII.
    static std::string UrlEncode(const std::string& s) {
        std::string out;
        for (unsigned char c : s) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
                out += static_cast<char>(c);
            } else {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
        return out;
    }

    void Stop() {
        // The boards stop first, and their last lines are taken, so run_.boards holds each board's
        // final print.
        for (auto& b : boards_) b->process.Signal(SIGTERM);
        for (auto& b : boards_) {
            std::vector<std::string> lines;
            b->process.Wait(10000, &lines);
            b->Take(lines, Now(), run_.boardSeen[b->className]);
            run_.boards[b->className] = b->Text();
        }
        for (auto& s : stations_) s->tessil.Signal(SIGTERM);
        for (auto& s : stations_) {
            s->tessil.Wait(10000);
            s->sim.WriteLine("quit");
            s->sim.Wait(5000);
        }
        // The server stops last, because the readers and boards are connected to it. A non-zero
        // exit is recorded as a problem.
        server_.Signal(SIGTERM);
        if (server_.Wait(30000) != 0) run_.problems.push_back("the data server did not stop cleanly");
    }

    // Both references must outlive the Race; RunRace holds the originals for its whole life.
    const RunOptions& o_;
    const RacePlan& plan_;
    std::ostream& progress_;
    SettledTest settled_;
    SteadyClock::time_point begin_;
    RaceRun run_;
    ChildProcess server_;
    int port_ = 0;
    EventStream stream_;
    std::vector<std::unique_ptr<Station>> stations_;
    std::vector<std::unique_ptr<BoardWatch>> boards_;
    // next_ is the next card in plan order to put in; answered_ counts the answers taken.
    size_t next_ = 0, answered_ = 0;
    double lastProgress_ = -1, lastStream_ = 0;
};

}  // namespace

// Builds the simulator's "gen" line: kind, chip, start= and finish= when present (not -1), then
// code/time for each punch. Kind 9, chip 1234567, start 36000 and punch 31 at 36600 give "gen 9
// 1234567 start=36000 31/36600".
std::string SimulatorCommand(const CardRead& card) {
    // A card's clock goes round at midnight.
    auto clock = [](int32_t t) { return std::to_string(t % 86400); };
    std::string cmd = "gen " + std::to_string(card.kind) + " " + std::to_string(card.chip);
    if (card.startPunch >= 0) cmd += " start=" + clock(card.startPunch);
    if (card.finishPunch >= 0) cmd += " finish=" + clock(card.finishPunch);
    for (const Punch& p : card.punches) cmd += " " + std::to_string(p.code) + "/" + clock(p.time);
    return cmd;
}

RaceRun RunRace(const RunOptions& options, const RacePlan& plan, std::ostream& progress, SettledTest settled) {
    // The work folder must exist before the children write their .err files into it.
    fs::create_directories(options.workDir);
    Race race(options, plan, progress, std::move(settled));
    return race.Run();
}

}  // namespace orv::rehearsal
