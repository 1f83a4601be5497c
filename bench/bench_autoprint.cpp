// Secretariat benchmark on a generated race of 25,000 runners in 100 classes with results:
//  - one automatic printing check over all classes (the queries and the evaluation of every
//    class, nothing printed);
//  - 50 classes printed into a PDF file on the worker thread while the user-interface event
//    loop runs a 1 ms timer: the longest gap between two ticks is the worst stall;
//  - a manual entry: ApplyEntry to the stored row and the "Z" line received by a push client
//    of the running data server.
// ORV_BENCH_AUTOPRINT_EVENT=DIR keeps the generated event in DIR for later runs.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_event.h"
#include "bench_folder.h"
#include "common/clock.h"
#include "line_client.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/results/qt/auto_print_runner.h"
#include "orvalis/server/manual_entry.h"
#include "orvalis/server/qt/data_server.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kRunners = 25000;
constexpr int kClasses = 100;
const orv::LocalDateTime kNow{2026, 6, 1, 12, 30, 0, 0};

// Members are set up in declaration order, so folder, root and dir all exist before the body
// generates one race of kRunners runners in kClasses classes. The marker file "generated" lies in
// the folder root, not in the event folder. When ORV_BENCH_AUTOPRINT_EVENT keeps the folder, the
// marker makes later runs skip the generation.
struct BenchEvent {
    BenchEvent() { orv::bench::GenerateWithResultsOnce((root / "generated").string(), dir, 1, kRunners, kClasses); }
    orv::bench::TempFolder folder{"autoprint", "ORV_BENCH_AUTOPRINT_EVENT"};
    fs::path root = folder.path;
    std::string dir = folder.Sub("event");
};

// The event is generated on the first call and shared by all three benchmarks. Each benchmark
// calls this before its timing loop, so the generation is never timed.
BenchEvent& Event() {
    static BenchEvent e;
    return e;
}

orv::AutoPrintConfig AllClasses(orv::Database& db) {
    orv::AutoPrintConfig c;
    c.classes = orv::AutoPrintClasses(db);
    return c;
}

// The connection and the class list are made once. Each iteration times the row query together
// with the plan.
void BM_AutoprintCheck(benchmark::State& state) {
    orv::Database db = orv::ConnectResultsDatabase(Event().dir);
    orv::AutoPrintConfig config = AllClasses(db);
    // Every class was printed with its current count: the check decides, nothing prints.
    for (orv::TAutoPrint& c : config.classes) c.Print = 1000000, c.LastPrint = kNow;
    // Holds the class count of the last plan only, for the counter.
    size_t classes = 0;
    for (auto _ : state) {
        const std::vector<orv::AutoRow> rows = orv::QueryAutoRows(db, 1, false);
        orv::CheckInput in;
        in.now = kNow;
        in.zeroTime = 36000 * 100;
        const orv::CheckPlan plan = orv::PlanCheck(config, rows, in);
        classes = plan.classes.size();
        benchmark::DoNotOptimize(plan);
    }
    state.counters["classes"] = static_cast<double>(classes);
}
// The benchmark runs for at least two seconds of wall-clock time.
BENCHMARK(BM_AutoprintCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_PrintWhileUiRuns(benchmark::State& state) {
    BenchEvent& ev = Event();
    fs::path out = ev.root / "pdf";
    fs::create_directories(out);
    double worst = 0, printSeconds = 0;
    size_t printed = 0;
    for (auto _ : state) {
        orv::AutoPrintConfig config;
        {
            // The scope closes this connection before the worker starts, so the runner on the
            // worker opens its own.
            orv::Database db = orv::ConnectResultsDatabase(ev.dir);
            config = AllClasses(db);
        }
        // Only the first 50 classes stay active, so the job can hold at most 50 classes.
        for (size_t i = 0; i < config.classes.size(); ++i) config.classes[i].Active = i < 50;
        QThread worker;
        QObject anchor;
        // With the anchor living on the worker, the functor given to invokeMethod runs queued on
        // the worker's event loop and not on this thread.
        anchor.moveToThread(&worker);
        worker.start();
        // done is atomic because the worker writes it and this thread reads it. Its store comes
        // after the write to result, so result is complete once done reads true.
        std::atomic<bool> done{false};
        orv::AutoCheckResult result;
        const auto t0 = SteadyClock::now();
        // Everything is captured by reference. This is sound only because the loop below waits for
        // done, and quit and wait follow before the locals go.
        QMetaObject::invokeMethod(&anchor, [&] {
            orv::AutoPrintRunner runner(ev.dir, 0);
            result = runner.Check(config, 1, false, kNow, orv::AutoPrintTarget{{}, QString::fromStdString(out.string())});
            done = true;
        });
        // The first gap is measured from the moment the print is posted.
        auto last = SteadyClock::now();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = SteadyClock::now();
            // Each tick keeps the longest gap seen so far. A 1 ms timer that is starved for 40 ms
            // leaves a worst of about 40.
            worst = std::max(worst, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        tick.start(1);
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tick.stop();
        printSeconds = std::chrono::duration<double>(SteadyClock::now() - t0).count();
        // When result.printed is false, no classes are counted, even though a plan exists.
        printed = result.printed ? result.plan.job.classes.size() : 0;
        // The thread has to finish before QThread is destroyed at the end of the iteration.
        worker.quit();
        worker.wait();
        if (!result.error.isEmpty()) state.SkipWithError(result.error.toStdString().c_str());
    }
    state.counters["classes_printed"] = static_cast<double>(printed);
    state.counters["print_s"] = printSeconds;
    state.counters["max_ui_stall_ms"] = worst;
}
BENCHMARK(BM_PrintWhileUiRuns)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ManualEntryPush(benchmark::State& state) {
    BenchEvent& ev = Event();
    orv::ServerLog log(orv::SystemClock::Instance());
    orv::ClientList clients;
    orv::ServerSettings s;
    // Port 0 lets the system pick a free port, which Port() reports.
    s.port = 0;
    s.push = true;
    s.showLog = false;
    orv::DataServer server({ev.dir, 1, s, QHostAddress::LocalHost}, log, clients, orv::SystemClock::Instance());
    server.Start();
    orv::test::LineClient client;
    client.Connect(server.Port());
    // The server accepts the connection in this thread's event loop, so events are run until it
    // lists the client, for at most 200 rounds.
    for (int i = 0; i < 200 && clients.Size() == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Reads and drops the line the server sends first, so that later reads see only answers and
    // pushes.
    client.ReadLine();
    client.Ask("push");
    // A second handle on the same event folder, separate from the server's, through which the
    // entries are written.
    orv::TdmData data = orv::TdmData::Open(ev.dir, "", 1, orv::SystemClock::Instance());
    std::vector<int> numbers;
    {
        orv::Statement st = data.ResultsDb().Prepare("SELECT number FROM Result WHERE eday=1 AND number>0 LIMIT 500");
        while (st.Step()) numbers.push_back(st.Int(0));
    }
    size_t k = 0;
    int points = 0;
    for (auto _ : state) {
        const auto t0 = SteadyClock::now();
        const orv::EntryOutcome out =
            orv::ApplyEntry(data, 1, numbers[k++ % numbers.size()], {orv::EntryPage::Penalty, ++points % 100, "x", false}, 0);
        server.Notify(out.notification);
        const std::string line = client.ReadLine(2000);
        // With manual time, only the span from the entry to the received line is reported.
        state.SetIterationTime(std::chrono::duration<double>(SteadyClock::now() - t0).count());
        // Anything that does not start with "Z ", including an empty line, ends the run as an
        // error.
        if (line.rfind("Z ", 0) != 0) {
            state.SkipWithError(("no push: " + line).c_str());
            break;
        }
    }
    server.Stop();
}
BENCHMARK(BM_ManualEntryPush)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    // An existing QT_QPA_PLATFORM is left alone. Otherwise the offscreen platform lets
    // QGuiApplication start without a display.
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before any benchmark, because the timers, event loops and PDF output need an
    // application object.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
