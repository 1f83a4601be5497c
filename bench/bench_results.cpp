// Result list benchmark: on a generated event of 25,000 runners, 5 races and 100 classes with
// results, the time to write the whole HTML index (index, 5 day pages, the split pages of
// every class and race, the total page) and, in the same run, the time of a plain SELECT of
// the same rows (runners with their day results, the split columns, all results for the
// totals); both and their ratio. ORV_BENCH_RESULTS_EVENT=DIR keeps the generated event in DIR
// (generated there when it has none yet) so that later runs skip the generation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench_event.h"
#include "bench_folder.h"
#include "common/clock.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/results/db_report_data.h"
#include "orvalis/results/index_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRunners = 25000;
constexpr int kRaces = 5;
constexpr int kClasses = 100;

struct BenchEvent {
    BenchEvent() {
        fs::create_directories(fs::path(programDir) / "common");
        for (const char* f : {"style.css", "style_p.css", "report_header.htm"})
            fs::copy_file(fs::path(ORV_BENCH_SOURCE_DIR) / "share" / "common" / f, fs::path(programDir) / "common" / f,
                          fs::copy_options::overwrite_existing);
        orv::bench::GenerateWithResultsOnce((root / "generated").string(), eventDir, kRaces, kRunners, kClasses);
    }
    orv::bench::TempFolder folder{"results", "ORV_BENCH_RESULTS_EVENT"};
    fs::path root = folder.path;
    std::string eventDir = folder.Sub("event");
    std::string programDir = folder.Sub("program");
};

BenchEvent& Event() {
    static BenchEvent e;
    return e;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The rows behind the index read as plainly as possible: every day's runners with their
// result, the same with the split columns, and every result row for the totals.
long PlainSelect(orv::Database& db) {
    std::string splitCols;
    for (int n = 1; n <= 110; ++n) {
        const std::string p = ",r.\"c_" + std::to_string(n) + "_";
        splitCols += p + "nr\"" + p + "time\"" + p + "status\"";
    }
    const std::string base =
        "SELECT c.\"id\",c.\"number\",c.\"firstname\",c.\"lastname\",c.\"club\",c.\"class\",c.\"resultlevel\","
        "r.\"coursenr\",r.\"starttime\",r.\"time\",r.\"totaltime\",r.\"penalty\",r.\"points\"";
    const std::string from = " FROM \"Runner\" c JOIN \"Result\" r ON r.\"runner_id\"=c.\"id\" WHERE r.\"eday\"=?1";
    long sum = 0;
    for (bool splits : {false, true}) {
        orv::Statement s = db.Prepare(base + (splits ? splitCols : std::string()) + from);
        for (int d = 1; d <= kRaces; ++d) {
            s.Reset(true);
            s.Bind(1, d);
            while (s.Step()) {
                const int cols = s.ColumnCount();
                for (int i = 0; i < cols; ++i) {
                    if (i >= 2 && i <= 5)
                        sum += static_cast<long>(s.Text(i).size());
                    else
                        sum += s.Int64(i);
                }
            }
        }
    }
    orv::Statement all = db.Prepare("SELECT \"runner_id\",\"eday\",\"totaltime\",\"coursenr\" FROM \"Result\"");
    while (all.Step()) sum += all.Int64(0) + all.Int64(1) + all.Int64(2) + all.Int64(3);
    return sum;
}

void BM_WriteIndexVsPlainSelect(benchmark::State& state) {
    BenchEvent& ev = Event();
    double indexS = 0, selectS = 0;
    size_t pages = 0;
    for (auto _ : state) {
        orv::TdmData tdm = orv::TdmData::Open(ev.eventDir, "", kRaces, orv::SystemClock::Instance());
        orv::DbReportData data(tdm);
        orv::ReportSettings s;
        s.resultHeader = ev.programDir + "/common/report_header.htm";
        s.splits = true;
        orv::ReportPlace place;
        place.eventDir = ev.eventDir;
        place.programDir = ev.programDir;
        orv::ResultListOptions o;
        o.classes = data.ClassNames();
        o.columns = orv::ColumnsFromList("Pos.,Nr,Name,Club,Result,-time,Splits", orv::DefaultResultColumns(false));
        o.day = kRaces;
        auto t0 = std::chrono::steady_clock::now();
        pages = orv::WriteIndexPages(data, s, place, o).size();
        indexS = Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(PlainSelect(tdm.ResultsDb()));
        selectS = Seconds(t0);
    }
    state.counters["index_s"] = indexS;
    state.counters["select_s"] = selectS;
    state.counters["ratio"] = selectS > 0 ? indexS / selectS : 0;
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_WriteIndexVsPlainSelect)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
