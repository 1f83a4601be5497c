// Readout station benchmark. A generated event of 25,000 runners is served by the data server in its own thread;
// `sisim` runs on a pseudo-terminal (with a 1 ms gap between its replies instead of 10: the terminal has no line
// time) and the readout flow reads 500 cards of real runners of mixed kinds (5, 8, 9, 15, 40) through the station
// component. Reported per card: card-in (the station's CardIn status) to the handled "S" reply, p50/p99/max; the
// same card-in to the readout queued for sending without a server; and the outbox drain: 1,000 readouts queued
// while the server is down, sent after it comes back (from the station's registration to the last answer),
// against the server's own single-station rate for the same readouts (one request, one reply, no flow).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_event.h"
#include "bench_folder.h"
#include "common/clock.h"
#include "../tests/support/server_thread.h"
#include "line_client.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/event_generator.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "tessil/flow/qt/station_session.h"
#include "tessil/flow/readout_protocol.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kRunners = 25000;
constexpr int kClasses = 100;
constexpr int kCards = 500;
constexpr int kDrain = 1000;
constexpr int kZero = 36000;

struct Runner {
    int32_t chip = 0;
    int kind = 0;
    int start = 0;
    std::vector<int> controls;
};

int KindOfChip(int32_t chip) {
    if (chip < 500000) return 5;
    if (chip < 2000000) return 9;
    if (chip < 3000000) return 8;
    if (chip < 5000000) return 40;
    return 15;
}

size_t Room(int kind) { return kind == 40 ? 20 : 30; }

// The generator's card numbers include kind-5 numbers no card can hold: series 1 (read back without the
// series) and numbers above 65535 within the series.
bool RealCard(int32_t chip) { return KindOfChip(chip) != 5 || (chip >= 200000 && chip % 100000 <= 65535); }

struct BenchEvent {
    BenchEvent() {
        orv::bench::GenerateInChild(dir, 1, kRunners, kClasses, 2026);
        LoadRunners();
    }
    void LoadRunners() {
        orv::Database db = orv::ConnectResultsDatabase(dir);
        const std::map<int, std::vector<int>> courses = orv::bench::CourseControls(db, 1);
        orv::Statement st = db.Prepare(
            "SELECT v.chipnr, r.coursenr, r.starttime FROM Runner v JOIN Result r ON r.runner_id=v.id AND r.eday=1 "
            "WHERE r.starttime >= 0 AND v.chipnr <> '' ORDER BY r.id");
        while (st.Step()) {
            Runner r;
            r.chip = std::atoi(st.Text(0).c_str());
            r.kind = KindOfChip(r.chip);
            r.start = kZero + static_cast<int>(st.Int64(2) / 100);
            const auto it = courses.find(st.Int(1));
            if (it == courses.end() || r.start + 3600 >= 86400 || !RealCard(r.chip)) continue;
            r.controls = it->second;
            if (r.controls.size() > Room(r.kind)) r.controls.resize(Room(r.kind));
            runners.push_back(r);
        }
        std::mt19937 rng(11);
        std::shuffle(runners.begin(), runners.end(), rng);
    }

    orv::bench::TempFolder folder{"readout"};
    fs::path root = folder.path;
    std::string dir = folder.Sub("event");
    std::vector<Runner> runners;
};

BenchEvent& Event() {
    static BenchEvent e;
    return e;
}

// A card time as the card keeps it: kind-5 cards run a 12-hour clock.
int CardTime(int kind, int t) { return kind == 5 ? t % 43200 : t; }

// The readout of a runner's clean run, as the flow would build it from the card.
orv::TResultRecord Record(const Runner& r) {
    orv::TResultRecord rec;
    rec.CardNumber = r.chip;
    rec.CardKind = static_cast<uint8_t>(r.kind);
    rec.StartTime = CardTime(r.kind, r.start);
    rec.FinishTime = CardTime(r.kind, r.start + 3600);
    for (size_t i = 0; i < r.controls.size(); ++i)
        rec.Punches.push_back({r.controls[i], CardTime(r.kind, r.start + 60 * static_cast<int>(i + 1)), '?'});
    return rec;
}

std::string SimCommand(const Runner& r) {
    std::string cmd = "gen " + std::to_string(r.kind) + " " + std::to_string(r.chip) +
                      " start=" + std::to_string(CardTime(r.kind, r.start)) +
                      " finish=" + std::to_string(CardTime(r.kind, r.start + 3600));
    for (size_t i = 0; i < r.controls.size(); ++i)
        cmd += " " + std::to_string(r.controls[i]) + "/" +
               std::to_string(CardTime(r.kind, r.start + 60 * static_cast<int>(i + 1)));
    return cmd + "\n";
}

// sisim as a child process: commands on its standard input, its output read and dropped by a thread.
class Sim {
public:
    Sim() {
        const fs::path exe = fs::read_symlink("/proc/self/exe");
        const std::string sisim = (exe.parent_path().parent_path() / "bin" / "sisim").string();
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(sisim.c_str(), sisim.c_str(), "--gap-ms", "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        char c = 0;
        while (read(out_, &c, 1) == 1 && c != '\n') device_ += c;
        drain_ = std::thread([fd = out_] {
            char buf[4096];
            while (read(fd, buf, sizeof buf) > 0) {
            }
        });
    }
    ~Sim() {
        Send("quit\n");
        close(in_);
        waitpid(pid_, nullptr, 0);
        drain_.join();
        close(out_);
    }
    void Send(const std::string& text) { [[maybe_unused]] const ssize_t n = write(in_, text.data(), text.size()); }
    const std::string& Device() const { return device_; }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string device_;
    std::thread drain_;
};

// Runs the event loop until done() or the time is up.
bool Spin(const std::function<bool()>& done, int timeoutMs) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (SteadyClock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

double Pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}


// Reads kCards cards through the flow; withServer: until each "S" reply is handled, else until the readout is
// queued. Returns the card-in times in milliseconds.
std::vector<double> ReadCards(int port, bool withServer, int& failed, std::map<int, int>& unread) {
    BenchEvent& ev = Event();
    orv::bench::TempFolder folder("station");
    Sim sim;
    orv::FlowSettings settings;
    settings.workDir = folder.path.string();
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.saveLog = false;
    orv::StationSession session(settings);
    orv::ReadoutFlow& flow = session.Flow();
    SteadyClock::time_point cardIn;
    bool cardOut = true, done = false;
    std::vector<double> ms;
    flow.observer.stationStatus = [&](orv::TReadStatus s) {
        if (s == orv::TReadStatus::CardIn) cardIn = SteadyClock::now();
        if (s == orv::TReadStatus::CardOut) cardOut = true;
    };
    flow.observer.answered = [&](const orv::ResultReply&) {
        if (!withServer) return;
        ms.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - cardIn).count());
        done = true;
    };
    flow.observer.errorReply = [&](const std::string&) {
        ++failed;
        done = true;
    };
    session.Start(sim.Device(), true);
    auto handle = session.Station().OnSICardData;
    session.Station().OnSICardData = [&](const orv::TSIKaart& card) {
        handle(card);
        if (withServer) return;
        ms.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - cardIn).count());
        done = true;
    };
    if (withServer) Spin([&] { return flow.Status().registered; }, 10000);
    Spin([&] { return false; }, 300);  // the station's start-up exchange
    for (int i = 0; i < kCards; ++i) {
        const Runner& r = ev.runners[static_cast<size_t>(i) % ev.runners.size()];
        done = false;
        cardOut = false;
        sim.Send(SimCommand(r));
        if (!Spin([&] { return done; }, 3000)) ++unread[r.kind];
        sim.Send("out\n");
        Spin([&] { return cardOut; }, 2000);
    }
    session.Stop();
    return ms;
}

void BM_CardToReply(benchmark::State& state) {
    const bool withServer = state.range(0) == 1;
    Event();
    std::vector<double> ms;
    int failed = 0;
    std::map<int, int> unread;
    for (auto _ : state) {
        if (withServer) {
            orv::test::ServerThread server(Event().dir, orv::test::LoopbackSettings(0, 4));
            ms = ReadCards(server.Port(), true, failed, unread);
        } else {
            ms = ReadCards(1, false, failed, unread);  // nothing listens on port 1
        }
    }
    state.counters["cards"] = static_cast<double>(ms.size());
    state.counters["error_replies"] = failed;
    for (const auto& [kind, n] : unread) state.counters["unread_kind" + std::to_string(kind)] = n;
    state.counters["p50_ms"] = Pct(ms, 0.50);
    state.counters["p99_ms"] = Pct(ms, 0.99);
    state.counters["max_ms"] = Pct(ms, 1.0);
    state.SetLabel(withServer ? "card-in to S reply handled" : "card-in to readout queued, no server");
}
BENCHMARK(BM_CardToReply)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_OutboxDrain(benchmark::State& state) {
    BenchEvent& ev = Event();
    double drainRate = 0, serverRate = 0;
    for (auto _ : state) {
        int port = 0;
        {
            orv::test::ServerThread probe(ev.dir, orv::test::LoopbackSettings(0, 4));  // a free port, closed again below
            port = probe.Port();
        }
        // The server's own single-station rate for the same readouts.
        std::vector<std::string> lines;
        for (int i = 0; i < kDrain; ++i) lines.push_back(orv::BuildReadoutLine(Record(ev.runners[static_cast<size_t>(i) % ev.runners.size()])));
        {
            orv::test::ServerThread server(ev.dir, orv::test::LoopbackSettings(0, 4));
            orv::test::LineClient c(server.Port());
            c.ReadLine();
            c.Ask("si");
            const auto t0 = SteadyClock::now();
            for (const std::string& l : lines) c.Ask(l);
            serverRate = kDrain / std::chrono::duration<double>(SteadyClock::now() - t0).count();
        }
        orv::bench::TempFolder folder("station");
        orv::FlowSettings settings;
        settings.workDir = folder.path.string();
        settings.host = "127.0.0.1";
        settings.port = port;
        settings.saveLog = false;
        orv::StationSession session(settings);
        orv::ReadoutFlow& flow = session.Flow();
        session.Start("", false);
        for (int i = 0; i < kDrain; ++i) flow.SendRecord(Record(ev.runners[static_cast<size_t>(i) % ev.runners.size()]));
        Spin([&] { return false; }, 200);
        orv::test::ServerThread server(ev.dir, orv::test::LoopbackSettings(port, 4));
        Spin([&] { return flow.Status().registered; }, 15000);
        const auto t0 = SteadyClock::now();
        Spin([&] { return flow.Status().waiting == 0; }, 120000);
        drainRate = kDrain / std::chrono::duration<double>(SteadyClock::now() - t0).count();
        state.counters["left"] = static_cast<double>(flow.Status().waiting);
        session.Stop();
    }
    state.counters["drain_per_s"] = drainRate;
    state.counters["server_single_station_per_s"] = serverRate;
    if (serverRate > 0) state.counters["drain_server_ratio"] = drainRate / serverRate;
}
BENCHMARK(BM_OutboxDrain)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
