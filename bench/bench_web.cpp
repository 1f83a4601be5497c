// Web service and IOF export benchmark on a generated event of 25,000 runners and 5 races
// with results:
//  - runner search: orvalis-cli serve --web-port in its own process, 50 keep-alive clients on
//    loopback sending "fs" searches (number, last name, chip) for 10 s; latency p50/p99/max;
//  - result stream: card readouts sent one at a time to the data server while a client
//    listens on /api/stream; the time from the readout's commit (its reply) and from its
//    sending to the event's arrival, p50/p99/max;
//  - IOF XML 3.0 of every class, scope "Overall" on race 5 with splits, against gathering
//    the same totals list (all classes, day places, sorted) from the event database; with
//    the process's peak resident size during the export.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
