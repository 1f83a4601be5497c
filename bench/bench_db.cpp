// Event database benchmark: an event of 25,000 runners, 5 races and 100 classes generated
// through the data module's record rules (total time and runners per second), the time to
// open that event (create-if-missing checks included), and the size of its file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench_folder.h"
#include "common/clock.h"
#include "orvalis/db/event_generator.h"
#include "orvalis/db/tdm_data.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunners = 25000;
constexpr int kRaces = 5;
constexpr int kClasses = 100;


orv::bench::TempFolder& Dir() {
    static orv::bench::TempFolder d("db");
    return d;
}

std::string EventDir() { return (Dir().path / "event").string(); }

void BM_GenerateEvent(benchmark::State& state) {
    orv::GenerateReport rep;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(EventDir(), ec);
        fs::create_directories(EventDir());
        state.ResumeTiming();
        orv::TdmData data = orv::TdmData::Open(EventDir(), "", kRaces, orv::SystemClock::Instance());
        orv::GenerateOptions o;
        o.runners = kRunners;
        o.classes = kClasses;
        o.seed = 2026;
        o.results = true;
        rep = orv::GenerateEvent(data, o);
    }
    state.counters["runners_per_s"] =
        benchmark::Counter(static_cast<double>(rep.runners) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["result_rows"] = static_cast<double>(rep.runners) * kRaces;
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(fs::path(EventDir()) / "results.abs")) / (1024.0 * 1024.0);
}
BENCHMARK(BM_GenerateEvent)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_OpenEvent(benchmark::State& state) {
    for (auto _ : state) {
        orv::TdmData data = orv::TdmData::Open(EventDir(), "", kRaces, orv::SystemClock::Instance());
        benchmark::DoNotOptimize(data.RunnerCount());
    }
}
BENCHMARK(BM_OpenEvent)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
