// Data server benchmark on a generated event of 25,000 runners and 5 races: 1, 5 and 20
// station connections over loopback TCP from a separate process, each sending card readouts
// ("s" lines of real runners with 20-30 punches) as fast as the replies come, for a fixed
// time. Reports readouts per second, reply latency (p50, p99, max) and the server process's
// resident memory.
// The raw limit is the same durability (WAL, synchronous=FULL) doing single-row UPDATEs
// of the Result row shape, one transaction each, measured in slices alternating with the
// server's; server/raw is the ratio of the two rates. BM_ServerRoundTrip gives the round trip
// of a request without database work (also with the server and the station kept on one CPU),
// and BM_PlainRoundTrip the same against a bare blocking socket that answers each line: the
// machine's own floor for a request and its reply between two processes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_event.h"
#include "bench_folder.h"
#include "../tests/support/server_thread.h"
#include "common/clock.h"
#include "line_client.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/event_generator.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/db/transaction.h"
#include "orvalis/server/dispatcher.h"
#include "orvalis/server/group_commit.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRunners = 25000;
constexpr int kRaces = 5;
constexpr int kClasses = 100;
constexpr double kRunSeconds = 5.0;

struct BenchEvent {
    BenchEvent() {
        // Generated in a child process, so its memory does not count towards the server's.
        orv::bench::GenerateInChild(dir, kRaces, kRunners, kClasses, 2026);
        BuildReadouts();
    }

    // One "s" line per runner of race 1 that has a start time and a card of its own, with its
    // course's controls in order and extra punches to make 20-30 punches.
    void BuildReadouts() {
        orv::Database db = orv::ConnectResultsDatabase(dir);
        const std::map<int, std::vector<int>> courses = orv::bench::CourseControls(db, 1);
        // A card two runners share always reads the first of them: such cards are left out.
        orv::Statement st = db.Prepare(
            "SELECT v.chipnr, r.coursenr, r.starttime, r.id FROM Runner v JOIN Result r ON r.runner_id=v.id AND "
            "r.eday=1 WHERE r.starttime >= 0 AND v.chipnr <> '' AND "
            "(SELECT COUNT(*) FROM Runner o WHERE o.chipnr=v.chipnr) = 1 ORDER BY r.id");
        std::mt19937 rng(7);
        while (st.Step()) {
            const std::string chip = st.Text(0);
            auto it = courses.find(st.Int(1));
            if (it == courses.end() || chip.empty()) continue;
            const int startSec = 36000 + static_cast<int>(st.Int64(2) / 100);
            std::vector<int> punches = it->second;
            const size_t want = 20 + rng() % 11;
            while (punches.size() < want) punches.insert(punches.begin() + static_cast<long>(rng() % (punches.size() + 1)), 200 + static_cast<int>(rng() % 50));
            if (punches.size() > 30) punches.resize(30);
            std::string line = "s " + chip + ";-1;" + std::to_string(startSec - 60) + ";" +
                               std::to_string((startSec + 60 * static_cast<int>(punches.size() + 1)) * 100) + ";8;" +
                               std::to_string(punches.size());
            int t = startSec;
            for (int code : punches) {
                t += 55;
                line += ";" + std::to_string(code) + ";" + std::to_string(t);
            }
            readouts.push_back(line);
            resultIds.push_back(st.Int64(3));
        }
        std::ofstream out(ReadoutFile());
        for (const std::string& line : readouts) out << line << '\n';
    }
    std::string ReadoutFile() const { return (root / "readouts.txt").string(); }

    orv::bench::TempFolder folder{"server"};
    fs::path root = folder.path;
    std::string dir = folder.Sub("event");
    std::vector<std::string> readouts;
    std::vector<int64_t> resultIds;
    // The next readout no benchmark has sent yet. A readout sent again is a re-read, which
    // the server answers from the stored result without evaluating or saving it, so every
    // benchmark goes on with runners nobody has read; `wrapped` counts those read twice.
    size_t next = 0;
    double Wrapped() const { return next > readouts.size() ? static_cast<double>(next - readouts.size()) : 0.0; }
};

BenchEvent& Event() {
    static BenchEvent e;
    return e;
}

// Every measurement starts from a checkpointed, empty write-ahead log, so none pays for the
// pages another left behind.
void Checkpoint(const std::string& dir) {
    orv::Database db = orv::ConnectResultsDatabase(dir);
    db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

double RssMb() {
    std::ifstream f("/proc/self/status");
    std::string key;
    while (f >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            f >> kb;
            return kb / 1024.0;
        }
        std::getline(f, key);
    }
    return 0;
}


std::string SaveSql() {
    std::string sql =
        "UPDATE Result SET checktime=?, starttime=?, finishtime=?, time=?, totaltime=?, penalty=?, status=?, "
        "datatime=?";
    for (int n = 1; n <= orv::kMaxSplits; ++n) {
        const std::string p = "c_" + std::to_string(n) + "_";
        sql += ", " + p + "nr=?, " + p + "time=?, " + p + "status=?";
    }
    return sql + " WHERE id=?";
}

// Single-row updates of the Result row shape, one transaction each, for a fixed time. Each
// call goes on with the rows after the last one the previous call wrote, as readouts of new
// runners would.
double RawUpdateRate(double seconds) {
    BenchEvent& ev = Event();
    Checkpoint(ev.dir);
    orv::Database db = orv::ConnectResultsDatabase(ev.dir);
    orv::Statement st = db.Prepare(SaveSql());
    long long done = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    static size_t k = 0;
    while (Clock::now() < end) {
        orv::Transaction tx(db);
        st.Reset(true);
        int i = 1;
        for (int v = 0; v < 7; ++v) st.Bind(i++, int64_t{v});
        st.BindDateTime(i++, orv::SystemClock::Instance().Now());
        for (int n = 0; n < orv::kMaxSplits; ++n) {
            st.Bind(i, n < 25 ? 31 + n : 0);
            st.Bind(i + 1, int64_t{-1});
            st.Bind(i + 2, 9);
            i += 3;
        }
        st.Bind(i, ev.resultIds[k++ % ev.resultIds.size()]);
        st.Run();
        tx.Commit();
        ++done;
    }
    return static_cast<double>(done) / seconds;
}

void BM_RawResultUpdate(benchmark::State& state) {
    double rate = 0;
    for (auto _ : state) rate = RawUpdateRate(kRunSeconds);
    state.counters["updates_per_s"] = rate;
}
BENCHMARK(BM_RawResultUpdate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The disk's flush time drifts by a factor of two within seconds on a shared virtual machine,
// so the raw limit and the server are measured in alternating slices, each from an empty
// write-ahead log; each side's rate is its mean over the slices, and the spread of the
// slices' ratios is reported beside their overall ratio.
constexpr int kRounds = 4;
constexpr double kRawSlice = 1.5;
constexpr double kServerSlice = 2.5;

// Rates of the raw limit and of the server side in alternating slices, as counters.
struct SliceRates {
    double raw = 0, server = 0;
    std::vector<double> ratios;
    void Add(double rawRate, double serverRate) {
        raw += rawRate / kRounds;
        server += serverRate / kRounds;
        if (rawRate > 0) ratios.push_back(serverRate / rawRate);
    }
    void Report(benchmark::State& state, const char* rateName, const char* ratioName) {
        std::sort(ratios.begin(), ratios.end());
        state.counters[rateName] = server;
        state.counters["raw_updates_per_s"] = raw;
        if (raw > 0) state.counters[ratioName] = server / raw;
        if (!ratios.empty()) {
            state.counters["slice_ratio_min"] = ratios.front();
            state.counters["slice_ratio_max"] = ratios.back();
        }
    }
};

// The same readouts handed to one connection's dispatcher directly, without the network: the
// share of the server's time that is evaluation and database work.
void BM_DispatchReadouts(benchmark::State& state) {
    BenchEvent& ev = Event();
    SliceRates rates;
    for (auto _ : state) {
        orv::ServerStore store(ev.dir, orv::SystemClock::Instance());
        orv::GroupCommit writer(ev.dir, orv::SystemClock::Instance());
        orv::ServerSettings settings;
        orv::Dispatcher d(store, settings, store.RaceContextOf(1), orv::SystemClock::Instance(), {}, &writer);
        d.Handle("si");
        size_t k = ev.next;
        for (int round = 0; round < kRounds; ++round) {
            state.PauseTiming();
            const double raw = RawUpdateRate(kRawSlice);
            Checkpoint(ev.dir);
            state.ResumeTiming();
            long long done = 0;
            const auto end = Clock::now() + std::chrono::duration<double>(kServerSlice);
            for (; Clock::now() < end; ++k)
                if (d.Handle(ev.readouts[k % ev.readouts.size()]).lines.back().rfind("S ", 0) == 0) ++done;
            rates.Add(raw, static_cast<double>(done) / kServerSlice);
        }
        ev.next = k;
    }
    rates.Report(state, "readouts_per_s", "dispatch_raw_ratio");
    state.counters["reread_readouts"] = ev.Wrapped();
}
BENCHMARK(BM_DispatchReadouts)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Station side of the measurement, run in its own process (the bench binary started again
// with --stations): `stations` connections send the request lines of the file from line
// `first` on as fast as the replies come for the given time, then print "done bad count next"
// (next: the first line no station sent) and every reply latency in milliseconds, one per line. A reply that starts with `expect` is done.
int RunStations(int port, int stations, double seconds, size_t first, const std::string& expect,
                const std::string& readoutFile) {
    std::vector<std::string> readouts;
    {
        std::ifstream in(readoutFile);
        for (std::string line; std::getline(in, line);) readouts.push_back(line);
    }
    if (readouts.empty()) return 1;
    std::vector<std::vector<double>> perStation(static_cast<size_t>(stations));
    std::atomic<long long> total{0}, bad{0};
    std::vector<size_t> nextOf(static_cast<size_t>(stations), first);  // each station's next line
    std::vector<std::thread> threads;
    // The time runs once every station is connected and has its courses.
    std::latch connected(stations);
    for (int s = 0; s < stations; ++s) {
        threads.emplace_back([&, s] {
            orv::test::LineClient c(port);
            c.ReadLine();
            c.Ask("n Bench " + std::to_string(s));
            c.Ask("si");
            connected.arrive_and_wait();
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            // Each station reads its own share of the runners.
            size_t k = first + static_cast<size_t>(s);
            auto& lat = perStation[static_cast<size_t>(s)];
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                const std::string reply = c.Ask(readouts[k % readouts.size()]);
                lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                if (reply.rfind(expect, 0) == 0) {
                    ++total;
                } else if (++bad <= 3) {
                    std::fprintf(stderr, "bench_server: station %d got \"%s\"\n", s, reply.substr(0, 120).c_str());
                }
                k += static_cast<size_t>(stations);
            }
            nextOf[static_cast<size_t>(s)] = k;
        });
    }
    for (auto& t : threads) t.join();
    size_t count = 0;
    for (const auto& l : perStation) count += l.size();
    const size_t next = *std::max_element(nextOf.begin(), nextOf.end());
    std::printf("%lld %lld %zu %zu\n", total.load(), bad.load(), count, next);
    for (const auto& l : perStation)
        for (double ms : l) std::printf("%.4f\n", ms);
    return 0;
}

// The p-quantile (0..1) of sorted values; 0 when there are none.
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
}

struct StationRun {
    long long done = 0, bad = 0;
    size_t next = 0;  // the first readout line no station sent
    std::vector<double> latencies;  // milliseconds
};

// Starts the station process against the port for the given time and reads its report.
StationRun StationProcess(int port, int stations, double seconds, size_t first, const std::string& readoutFile,
                          const char* expect = "S ") {
    int out[2];
    if (pipe(out) != 0) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        const std::string portText = std::to_string(port), count = std::to_string(stations),
                          secs = std::to_string(seconds), from = std::to_string(first);
        execl("/proc/self/exe", "bench_server", "--stations", portText.c_str(), count.c_str(), secs.c_str(),
              from.c_str(), expect, readoutFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    StationRun r;
    FILE* f = fdopen(out[0], "r");
    size_t count = 0;
    if (f && std::fscanf(f, "%lld %lld %zu %zu", &r.done, &r.bad, &count, &r.next) == 4) {
        r.latencies.resize(count);
        for (double& ms : r.latencies)
            if (std::fscanf(f, "%lf", &ms) != 1) r.bad = -1;
    } else {
        r.bad = -1;
    }
    if (f) std::fclose(f);
    int status = 0;
    waitpid(pid, &status, 0);
    return r;
}

// While alive, keeps the calling thread on one CPU, and with it the threads and processes it
// starts. On a virtual machine a thread woken on another, idle CPU can cost about 0.1 ms (the
// hypervisor wakes that CPU first); on one CPU the round trip is what the server itself takes.
class OneCpu {
public:
    explicit OneCpu(bool on) {
        if (!on || sched_getaffinity(0, sizeof before_, &before_) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &before_)) continue;
            CPU_SET(cpu, &one);
            break;
        }
        active_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneCpu() {
        if (active_) sched_setaffinity(0, sizeof before_, &before_);
    }
    OneCpu(const OneCpu&) = delete;
    OneCpu& operator=(const OneCpu&) = delete;

private:
    cpu_set_t before_{};
    bool active_ = false;
};

void BM_ServerReadouts(benchmark::State& state) {
    BenchEvent& ev = Event();
    const int stations = static_cast<int>(state.range(0));
    long long done = 0, bad = 0;
    std::vector<double> latencies;
    SliceRates rates;
    double rss = 0;
    for (auto _ : state) {
        orv::test::ServerThread server(ev.dir, orv::test::LoopbackSettings(0, stations + 1));
        for (int round = 0; round < kRounds; ++round) {
            state.PauseTiming();
            const double raw = RawUpdateRate(kRawSlice);
            Checkpoint(ev.dir);
            state.ResumeTiming();
            // Each slice reads the runners after those read before.
            StationRun run = StationProcess(server.Port(), stations, kServerSlice, ev.next, ev.ReadoutFile());
            ev.next = std::max(ev.next, run.next);
            done += run.done;
            bad = run.bad < 0 || bad < 0 ? -1 : bad + run.bad;
            latencies.insert(latencies.end(), run.latencies.begin(), run.latencies.end());
            rates.Add(raw, static_cast<double>(run.done) / kServerSlice);
        }
        rss = RssMb();
    }
    std::sort(latencies.begin(), latencies.end());
    rates.Report(state, "readouts_per_s", "server_raw_ratio");
    state.counters["failed"] = static_cast<double>(bad);
    state.counters["p50_ms"] = Percentile(latencies, 0.50);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
    state.counters["rss_MB"] = rss;
    state.counters["reread_readouts"] = ev.Wrapped();
}
BENCHMARK(BM_ServerReadouts)
    ->ArgName("stations")
    ->Arg(1)
    ->Arg(5)
    ->Arg(20)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// One station asking the server's time ("a 0") as fast as the replies come: the round trip
// of a request without database work, i.e. the network and the machine's thread wake-ups
// that a readout pays on top of its commit.
// A file of requests for the server's time.
std::string TimeRequestFile(BenchEvent& ev) {
    const std::string file = (ev.root / "time_requests.txt").string();
    std::ofstream out(file);
    for (int i = 0; i < 1000; ++i) out << "a 0\n";
    return file;
}

void RoundTripCounters(benchmark::State& state, StationRun& run) {
    std::sort(run.latencies.begin(), run.latencies.end());
    state.counters["requests_per_s"] = static_cast<double>(run.done) / kServerSlice;
    state.counters["failed"] = static_cast<double>(run.bad);
    state.counters["p50_us"] = 1000 * Percentile(run.latencies, 0.50);
    state.counters["p99_us"] = 1000 * Percentile(run.latencies, 0.99);
}

void BM_ServerRoundTrip(benchmark::State& state) {
    BenchEvent& ev = Event();
    const bool oneCpu = state.range(0) == 1;
    const std::string file = TimeRequestFile(ev);
    StationRun run;
    for (auto _ : state) {
        const OneCpu pinned(oneCpu);
        orv::test::ServerThread server(ev.dir, orv::test::LoopbackSettings(0, 2));
        run = StationProcess(server.Port(), 1, kServerSlice, 0, file, "A ");
    }
    RoundTripCounters(state, run);
}
BENCHMARK(BM_ServerRoundTrip)->ArgName("one_cpu")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A bare blocking socket on loopback that greets and answers every line with "A 0", for one
// connection on its own thread.
class PlainLineServer {
public:
    PlainLineServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~PlainLineServer() {
        thread_.join();
        close(listener_);
    }
    PlainLineServer(const PlainLineServer&) = delete;
    PlainLineServer& operator=(const PlainLineServer&) = delete;
    int Port() const { return port_; }

private:
    void Serve() {
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Send(fd, "hello\r\n");
        std::array<char, 4096> buf{};
        for (ssize_t n; (n = recv(fd, buf.data(), buf.size(), 0)) > 0;)
            for (ssize_t i = 0; i < n; ++i)
                if (buf[static_cast<size_t>(i)] == '\n') Send(fd, "A 0\r\n");
        close(fd);
    }
    // A station that went away ends the loop at the next recv.
    static void Send(int fd, std::string_view text) { static_cast<void>(send(fd, text.data(), text.size(), MSG_NOSIGNAL)); }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

void BM_PlainRoundTrip(benchmark::State& state) {
    BenchEvent& ev = Event();
    const std::string file = TimeRequestFile(ev);
    StationRun run;
    for (auto _ : state) {
        PlainLineServer server;
        run = StationProcess(server.Port(), 1, kServerSlice, 0, file, "A ");
    }
    RoundTripCounters(state, run);
}
BENCHMARK(BM_PlainRoundTrip)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 8 && std::string(argv[1]) == "--stations")
        return RunStations(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]),
                           static_cast<size_t>(std::atoll(argv[5])), argv[6], argv[7]);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
