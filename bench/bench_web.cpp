// Web service and IOF export benchmark on a generated event of 25,000 runners and 5 races
// with results:
//  - runner search: orvalis-cli serve --web-port in its own process, 50 keep-alive clients on
//    loopback sending "fs" searches (number, last name, chip) for 10 s; latency p50/p99/max;
//  - result stream: card readouts sent one at a time to the data server while a client
//    listens on /api/stream; the time from the readout's commit (its reply) and from its
//    sending to the event's arrival, p50/p99/max;
//  - live load: 1,000 stream readers (and 10 that stop reading) on orvalis-cli serve while 20
//    stations read cards at full speed and a page asks for a 1,000-runner class's list over and
//    over; station reply to event p50/p99 over every reader, the list's p50/p99, events missed
//    or out of order, and the server's largest resident size;
//  - the thread that runs the windows: the data server and the web service started as the
//    server window starts them, 20 stations at full speed and 20 stream readers; the longest
//    stall of that thread's event loop (a 1 ms timer's longest late tick) and the processor time
//    the thread itself took meanwhile (a stall with little of it is the machine's load);
//  - IOF XML 3.0 of every class, scope "Overall" on race 5 with splits, against gathering
//    the same totals list (all classes, day places, sorted) from the event database; with
//    the process's peak resident size during the export.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QTimer>
#include <sys/resource.h>

#include "../tests/support/server_thread.h"
#include "../tests/support/stream_crowd.h"
#include "bench_event.h"
#include "bench_folder.h"
#include "common/clock.h"
#include "http_client.h"
#include "line_client.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/export/iof_export.h"
#include "orvalis/results/db_report_data.h"
#include "orvalis/results/gather_results.h"
#include "orvalis/results/rank_positions.h"
#include "orvalis/results/sort_results.h"
#include "orvalis/web/qt/web_service_start.h"
#include "serve_process.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int kRunners = 25000;
constexpr int kRaces = 5;
constexpr int kClasses = 100;
constexpr int kClients = 50;
constexpr double kSearchSeconds = 10.0;
constexpr int kStreamReadouts = 300;

double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;
};
Percentiles Of(std::vector<double> v) {
    Percentiles p;
    if (v.empty()) return p;
    std::sort(v.begin(), v.end());
    p.p50 = v[v.size() / 2];
    p.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    p.max = v.back();
    return p;
}

struct BenchEvent {
    BenchEvent() {
        // Generated in a child process, so its memory does not count towards the export's peak.
        orv::bench::GenerateInChild(dir, kRaces, kRunners, kClasses, 2026, true);
        std::ofstream((fs::path(dir) / "event.ini").string()) << "[EventSetup]\nDays=5\nActiveDay=1\n";
        orv::Database db = orv::ConnectResultsDatabase(dir);
        orv::Statement s = db.Prepare("SELECT number, lastname, chipnr FROM Runner ORDER BY id");
        while (s.Step()) {
            numbers.push_back(s.Int(0));
            lastnames.push_back(s.Text(1));
            chips.push_back(s.Text(2));
        }
    }
    orv::bench::TempFolder folder{"web"};
    fs::path root = folder.path;
    std::string dir = folder.Sub("event");
    std::string web = folder.Sub("localweb");
    std::vector<int> numbers;
    std::vector<std::string> lastnames, chips;
};

BenchEvent& Event() {
    static BenchEvent e;
    return e;
}

std::string Escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool ServeStarted(benchmark::State& state, const orv::test::ServeProcess& serve) {
    if (!serve.Ok()) state.SkipWithError(("serve did not start: " + serve.Output()).c_str());
    return serve.Ok();
}

void BM_RunnerSearch(benchmark::State& state) {
    BenchEvent& ev = Event();
    orv::test::ServeProcess serve(ev.dir, ev.web);
    if (!ServeStarted(state, serve)) return;
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(kClients);
        std::atomic<int> failed{0};
        const auto end = Steady::now() + std::chrono::milliseconds(static_cast<int>(kSearchSeconds * 1000));
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                orv::test::HttpClient http(serve.WebPort());
                std::mt19937 rng(static_cast<unsigned>(c));
                while (Steady::now() < end) {
                    const size_t i = rng() % ev.numbers.size();
                    std::string target;
                    switch (rng() % 3) {
                        case 0: target = "/?fs1=" + std::to_string(ev.numbers[i]); break;
                        case 1: target = "/?fs2=" + Escape(ev.lastnames[i]); break;
                        default: target = "/?fs3=" + Escape(ev.chips[i]); break;
                    }
                    const auto t0 = Steady::now();
                    const orv::test::HttpAnswer a = http.Get(target, 10000);
                    latencies[static_cast<size_t>(c)].push_back(Ms(Steady::now() - t0));
                    if (a.status != 200 || a.body.empty() || a.body[0] != '[') ++failed;
                }
            });
        }
        for (std::thread& t : clients) t.join();
        std::vector<double> all;
        for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        const Percentiles p = Of(all);
        state.counters["requests_per_s"] = static_cast<double>(all.size()) / kSearchSeconds;
        state.counters["failed"] = failed.load();
        state.counters["p50_ms"] = p.p50;
        state.counters["p99_ms"] = p.p99;
        state.counters["max_ms"] = p.max;
    }
}
BENCHMARK(BM_RunnerSearch)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_StreamLatency(benchmark::State& state) {
    BenchEvent& ev = Event();
    orv::test::ServeProcess serve(ev.dir, ev.web);
    if (!ServeStarted(state, serve)) return;
    for (auto _ : state) {
        orv::test::HttpClient stream(serve.WebPort());
        stream.OpenStream("/api/stream");
        stream.ReadUntil("retry:");
        orv::test::LineClient station(serve.DataPort());
        station.ReadLine();
        station.Ask("si");
        std::vector<double> fromCommit, fromSend;
        int missed = 0, events = 0;
        for (int k = 0; k < kStreamReadouts * 3 && events < kStreamReadouts; ++k) {
            const std::string chip = ev.chips[static_cast<size_t>(k) * 37 % ev.chips.size()];
            const std::string id = "id: " + std::to_string(events + 1) + "\n";
            const auto sent = Steady::now();
            station.Send("s " + chip + ";-1;0;4000000;8;0");
            const std::string reply = station.ReadLine();
            const auto committed = Steady::now();
            if (reply.rfind("S ", 0) != 0) continue;  // a refused readout sends no event
            ++events;
            if (stream.ReadUntil(id, 5000).find(id) == std::string::npos) {
                ++missed;
                continue;
            }
            const auto arrived = Steady::now();
            fromCommit.push_back(Ms(arrived - committed));
            fromSend.push_back(Ms(arrived - sent));
        }
        const Percentiles c = Of(fromCommit), s = Of(fromSend);
        state.counters["events"] = static_cast<double>(fromCommit.size());
        state.counters["missed"] = missed;
        state.counters["commit_to_event_p50_ms"] = c.p50;
        state.counters["commit_to_event_p99_ms"] = c.p99;
        state.counters["commit_to_event_max_ms"] = c.max;
        state.counters["send_to_event_p99_ms"] = s.p99;
    }
}
BENCHMARK(BM_StreamLatency)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The live load's event: 25,000 runners in 25 classes (about 1,000 each), one race.
struct LiveEvent {
    LiveEvent() {
        orv::bench::GenerateInChild(dir, 1, kRunners, 25, 2027, false);
        std::ofstream((fs::path(dir) / "event.ini").string()) << "[EventSetup]\nDays=1\nActiveDay=1\n";
        orv::Database db = orv::ConnectResultsDatabase(dir);
        orv::Statement big = db.Prepare("SELECT \"class\", COUNT(*) c FROM Runner GROUP BY \"class\" "
                                        "ORDER BY ABS(c-1000) LIMIT 1");
        if (big.Step()) {
            bigClass = big.Text(0);
            bigClassSize = big.Int(1);
        }
        orv::Statement s = db.Prepare("SELECT number, chipnr FROM Runner WHERE chipnr<>'' ORDER BY id");
        while (s.Step()) cards.push_back({s.Int(0), s.Text(1)});
    }
    orv::bench::TempFolder folder{"live"};
    std::string dir = folder.Sub("event");
    std::string web = folder.Sub("localweb");
    std::string bigClass;
    int bigClassSize = 0;
    std::vector<std::pair<int, std::string>> cards;  // number, chip
};

LiveEvent& Live() {
    static LiveEvent e;
    return e;
}

// Room for the crowd's connections in this process and the server it starts.
void RaiseOpenFiles() {
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = std::min<rlim_t>(r.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &r);
}

constexpr int kStations = 20;
constexpr int kCrowd = 1000;
constexpr int kCrowdStalled = 10;
constexpr int kLiveReadoutsEach = 50;

// 20 stations reading distinct cards as fast as the replies come; replyNs[number] gets the time
// of each reply. Returns the readouts answered with "S".
int RunStations(int port, const LiveEvent& ev, std::vector<std::atomic<int64_t>>& replyNs, int each) {
    std::atomic<int> accepted{0};
    std::vector<std::thread> stations;
    for (int st = 0; st < kStations; ++st) {
        stations.emplace_back([&, st] {
            orv::test::LineClient station(port);
            station.ReadLine();
            station.Ask("si");
            for (int i = 0; i < each; ++i) {
                const auto& [number, chip] = ev.cards[static_cast<size_t>(st + i * kStations) % ev.cards.size()];
                const std::string reply = station.Ask("s " + chip + ";-1;0;4000000;8;0");
                if (reply.rfind("S ", 0) != 0) continue;
                ++accepted;
                replyNs[static_cast<size_t>(number)] = Steady::now().time_since_epoch().count();
            }
        });
    }
    for (std::thread& t : stations) t.join();
    return accepted.load();
}

void BM_LiveLoad(benchmark::State& state) {
    LiveEvent& ev = Live();
    RaiseOpenFiles();
    orv::test::ServeProcess serve(ev.dir, ev.web, {"--max-clients", "40"});
    if (!ServeStarted(state, serve)) return;
    int maxNumber = 0;
    for (const auto& c : ev.cards) maxNumber = std::max(maxNumber, c.first);
    for (auto _ : state) {
        std::vector<std::atomic<int64_t>> replyNs(static_cast<size_t>(maxNumber) + 1);
        std::mutex arrivalsMutex;
        std::vector<std::pair<int, int64_t>> arrivals;  // number, arrival (ns)
        arrivals.reserve(static_cast<size_t>(kCrowd) * kStations * kLiveReadoutsEach);
        orv::test::StreamCrowd crowd(serve.WebPort(), kCrowd, kCrowdStalled,
                                     [&](size_t, uint64_t, int number, Steady::time_point at) {
                                         std::lock_guard lock(arrivalsMutex);
                                         arrivals.emplace_back(number, at.time_since_epoch().count());
                                     });
        if (!crowd.WaitOpen(120000)) {
            state.SkipWithError("the stream readers did not all get their streams");
            return;
        }
        std::atomic<bool> loading{true};
        std::vector<double> listMs;
        double rssMax = 0;
        std::thread page([&] {
            orv::test::HttpClient http(serve.WebPort());
            const std::string target = "/api/results?class=" + Escape(ev.bigClass);
            while (loading) {
                const auto t0 = Steady::now();
                if (http.Get(target, 10000).status == 200) listMs.push_back(Ms(Steady::now() - t0));
            }
        });
        std::thread rss([&] {
            while (loading) {
                rssMax = std::max(rssMax, serve.RssMb());
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        const int accepted = RunStations(serve.DataPort(), ev, replyNs, kLiveReadoutsEach);
        const uint64_t last = crowd.WaitSettled(2000, 300000);
        loading = false;
        page.join();
        rss.join();
        const orv::test::StreamCrowd::Figures f = crowd.Report();
        std::vector<double> latency;
        {
            std::lock_guard lock(arrivalsMutex);
            for (const auto& [number, at] : arrivals) {
                const int64_t reply = number > 0 && number <= maxNumber ? replyNs[static_cast<size_t>(number)].load() : 0;
                if (reply > 0) latency.push_back(std::max(0.0, static_cast<double>(at - reply) / 1e6));
            }
        }
        const Percentiles l = Of(latency), p = Of(listMs);
        state.counters["readers"] = f.reading;
        state.counters["readouts"] = accepted;
        state.counters["events_missed"] = static_cast<double>(static_cast<uint64_t>(f.reading) * last - f.events);
        state.counters["readers_out_of_order"] = f.outOfOrder;
        state.counters["readers_failed"] = f.failed;
        state.counters["reply_to_event_p50_ms"] = l.p50;
        state.counters["reply_to_event_p99_ms"] = l.p99;
        state.counters["class_size"] = ev.bigClassSize;
        state.counters["results_p50_ms"] = p.p50;
        state.counters["results_p99_ms"] = p.p99;
        state.counters["server_rss_max_MB"] = rssMax;
    }
}
BENCHMARK(BM_LiveLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The longest stall of the thread that runs the windows: the data server and the web service
// started on it as the server window does, a 1 ms timer there, and 20 stations at full speed.
void BM_WindowThreadStall(benchmark::State& state) {
    LiveEvent& ev = Live();
    orv::test::ServerThread window(ev.dir, orv::test::LoopbackSettings(0, 40, true));
    if (!window.StartError().empty()) {
        state.SkipWithError(window.StartError().c_str());
        return;
    }
    std::unique_ptr<orv::WebServiceHost> web;
    std::unique_ptr<QTimer> timer;
    int64_t lastTick = 0, longest = 0;
    // The thread's own processor time: a stall with little of it was the machine's, not the thread's work.
    auto threadCpuNs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    int64_t cpuAtStart = 0;
    window.Run([&] {
        orv::WebServiceConfig c;
        c.eventDir = ev.dir;
        c.documentRoot = ev.web;
        c.address = QHostAddress::LocalHost;
        c.port = 0;
        web = orv::StartWebService(c, orv::SystemClock::Instance(), window.Server(), window.Log());
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(1);
        QObject::connect(timer.get(), &QTimer::timeout, [&] {
            const int64_t now = Steady::now().time_since_epoch().count();
            if (lastTick > 0) longest = std::max(longest, now - lastTick);
            lastTick = now;
        });
        timer->start();
    });
    int maxNumber = 0;
    for (const auto& c : ev.cards) maxNumber = std::max(maxNumber, c.first);
    for (auto _ : state) {
        orv::test::StreamCrowd crowd(web->Port(), 20, 0);
        crowd.WaitOpen(30000);
        window.Run([&] {
            lastTick = 0;
            longest = 0;
            cpuAtStart = threadCpuNs();
        });
        std::vector<std::atomic<int64_t>> replyNs(static_cast<size_t>(maxNumber) + 1);
        const int accepted = RunStations(window.Port(), ev, replyNs, kLiveReadoutsEach);
        crowd.WaitSettled(1000, 60000);
        int64_t stall = 0, cpu = 0;
        window.Run([&] {
            stall = longest;
            cpu = threadCpuNs() - cpuAtStart;
        });
        state.counters["readouts"] = accepted;
        state.counters["window_thread_cpu_ms"] = static_cast<double>(cpu) / 1e6;
        state.counters["window_thread_max_stall_ms"] = std::max(0.0, static_cast<double>(stall) / 1e6 - 1.0);
    }
    window.Run([&] {
        timer.reset();
        web.reset();
    });
}
BENCHMARK(BM_WindowThreadStall)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The process's peak resident size is set back to its present size (Linux), so that
// PeakRssMb() afterwards tells the peak of what ran in between.
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }
double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

double GatherSeconds(orv::TdmData& tdm) {
    const auto t0 = Steady::now();
    orv::DbReportData data(tdm);
    orv::ResultList list;
    for (const std::string& klass : data.ClassNames())
        orv::GatherResults(list, data, klass, orv::ListMode::Total, kRaces, -1, 0);
    orv::SortResults(list, orv::GroupBy::Class);
    for (const orv::tVahemikud& r : orv::BuildRanges(list, orv::GroupBy::Class))
        orv::RankDays(list, r.first, r.last, kRaces);
    benchmark::DoNotOptimize(list.records.data());
    return std::chrono::duration<double>(Steady::now() - t0).count();
}

void BM_IofExportOverall(benchmark::State& state) {
    BenchEvent& ev = Event();
    orv::TdmData tdm = orv::TdmData::Open(ev.dir, "", kRaces, orv::SystemClock::Instance());
    orv::IofExportOptions o;
    for (const orv::ClassRow& c : tdm.ReadClasses()) o.classes.push_back(c.shortname);
    o.currentDay = kRaces;
    o.overall = true;
    o.iof3 = true;
    const std::string file = (ev.root / "iof3.xml").string();
    for (auto _ : state) {
        const double gather = GatherSeconds(tdm);
        ResetPeakRss();
        const auto t0 = Steady::now();
        orv::WriteIofResultList(tdm, o, file);
        const double iof = std::chrono::duration<double>(Steady::now() - t0).count();
        state.counters["export_peak_rss_MB"] = PeakRssMb();
        state.counters["export_s"] = iof;
        state.counters["gather_s"] = gather;
        state.counters["export_gather_ratio"] = gather > 0 ? iof / gather : 0;
        state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_IofExportOverall)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // orvalis-cli lives beside the benchmarks' folder: build/bin.
    if (!std::getenv("ORV_BIN_DIR")) {
        const fs::path bin = fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
        setenv("ORV_BIN_DIR", bin.c_str(), 0);
    }
    QCoreApplication app(argc, argv);  // the threads' event loops and sockets
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
