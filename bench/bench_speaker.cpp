// Speaker benchmarks. BM_BoardRebuild: one refresh of a 204-runner class board (sorts,
// places, results, best finishers, the running board with would-be places and time left).
// BM_PushToBoard: a generated event served by the data server over loopback; 20 station
// connections send readouts as fast as the replies come for a fixed time while one speaker
// push connection applies every "Z" line to the board of the runner's class. Reports the time
// from each readout's send until its runner's board is updated (send_*: an upper bound of
// commit-to-board, since it also holds the queueing, evaluation and commit behind the other
// stations), and from the station's reply — sent after the commit — until the board is
// updated (after_reply_*: 0 when the board had it first; a lower bound of commit-to-board).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "../tests/support/server_thread.h"
#include "bench_folder.h"
#include "line_client.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/event_generator.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"
#include "vocamo/client/push_messages.h"
#include "vocamo/client/speaker_connection.h"
#include "vocamo/client/tcp_line_transport.h"
#include "vocamo/model/class_board.h"
#include "vocamo/model/speaker_time.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using orv::TimeValue;
using namespace orv;

// Hundredths of a second: H(13, 30) = (46,800 + 1,800) × 100 = 4,860,000.
constexpr TimeValue H(int h, int m = 0) { return (h * 3600 + m * 60) * 100; }

// Only Refresh is timed; Load and BuildStartList run once before the loop.
void BM_BoardRebuild(benchmark::State& state) {
    std::vector<tIndivTulemus> entries;
    std::mt19937 rng(3);
    for (int i = 1; i <= kMaxRunners; ++i) {
        tIndivTulemus e;
        e.number = i;
        e.name = "Runner " + std::to_string(i);
        e.club = "Club " + std::to_string(i % 30);
        // Starts are 6000 apart: runner 1 at H(10), runner 2 at H(10) + 6000.
        e.start = H(10) + (i - 1) * 6000;
        e.startText = ClockText(e.start, 0);
        // Every third runner has no result; the others get 40 minutes plus up to 199,999.
        e.total = i % 3 == 0 ? orv::kNoResult : H(0, 40) + static_cast<int>(rng() % 200000);
        // Applied after the line above, so it replaces kNoResult too for multiples of 51.
        if (i % 17 == 0) e.total = 400000000;
        e.readoutMark = true;
        entries.push_back(e);
    }
    ClassBoard board("H21", {1, 1, H(10)}, {false, 8});
    board.Load(entries, {});
    board.BuildStartList();
    // The same board is refreshed at a fixed time on every iteration.
    for (auto _ : state) {
        board.Refresh(H(13, 30));
        benchmark::DoNotOptimize(board.Rows().size());
    }
    state.counters["on_course"] = static_cast<double>(board.Rows().size());
}
BENCHMARK(BM_BoardRebuild)->Unit(benchmark::kMicrosecond);

void BM_PushToBoard(benchmark::State& state) {
    orv::bench::TempFolder folder{"speaker"};  // removed last, after the server
    const std::string dir = folder.Sub("event");
    {
        orv::TdmData data = orv::TdmData::Open(dir, "", 1, orv::SystemClock::Instance());
        orv::GenerateOptions o;
        o.runners = 4000;
        o.classes = 20;
        o.seed = 5;
        orv::GenerateEvent(data, o);
    }
    struct Readout {
        int number;
        std::string line;
    };
    std::vector<Readout> readouts;
    {
        orv::Database db = orv::ConnectResultsDatabase(dir);
        orv::Statement st = db.Prepare(
            "SELECT v.number, v.chipnr, r.starttime FROM Runner v JOIN Result r ON r.runner_id=v.id AND r.eday=1 "
            "WHERE r.starttime >= 0 AND v.chipnr <> '' ORDER BY v.number");
        while (st.Step()) {
            const int start = static_cast<int>(st.Int64(2));
            // A runner whose start is 500,000 sends 3,600,000 + 500,000 + 360,000 = 4,460,000.
            readouts.push_back({st.Int(0), "s " + st.Text(1) + ";-1;0;" + std::to_string(3600000 + start + 360000) + ";8;0"});
        }
    }
    orv::test::ServerThread server(dir, orv::test::LoopbackSettings(0, 40, true));
    if (!server.StartError().empty()) std::abort();
    const std::string port = std::to_string(server.Port());

    // The speaker: every class loaded into a board, then the push connection.
    TcpLineTransport requests;
    TdmYhendus2006 conn(requests, orv::SystemClock::Instance());
    if (!conn.ConnectToServer("127.0.0.1", port)) std::abort();
    tVoistlus event;
    conn.LoadEventInfo(event);
    std::vector<ClassBoard> boards;
    // Each class is loaded into its board before the push connection opens, so ApplyPush can find
    // the runners.
    for (const auto& k : conn.LoadClassList()) {
        std::vector<tIndivTulemus> entries;
        conn.LoadClassResults(1, k.name, event.fractionDigits, event.zeroTime, entries);
        boards.emplace_back(k.name, BoardEvent{1, event.fractionDigits, event.zeroTime}, BoardOptions{});
        boards.back().Load(entries, {});
        boards.back().BuildStartList();
    }
    TcpLineTransport push;
    std::string line;
    push.Open("127.0.0.1", port);
    // Reads the greeting, asks for push mode, then reads the answer, each with a 3 s limit.
    push.ReadLine(line, 3000);
    push.SendLine("push");
    push.ReadLine(line, 3000);

    // The query orders by number, so the last readout holds the highest number.
    const int maxNumber = readouts.empty() ? 0 : readouts.back().number;
    // Stations write these while the reader thread reads them, so they are atomic; atomics cannot
    // be copied, so they are zeroed in the loops below.
    std::vector<std::atomic<int64_t>> sentAt(static_cast<size_t>(maxNumber) + 1);
    std::vector<std::atomic<int64_t>> repliedAt(static_cast<size_t>(maxNumber) + 1);
    // Written only by the reader thread and read after it has been joined.
    std::vector<int64_t> boardAt(static_cast<size_t>(maxNumber) + 1, 0);
    for (auto& s : sentAt) s = 0;
    for (auto& s : repliedAt) s = 0;
    std::atomic<bool> stop{false};
    std::vector<double> latencies;
    std::atomic<size_t> next{0};
    auto nowNs = [] { return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count(); };

    for (auto _ : state) {
        std::thread reader([&] {
            std::string z;
            while (!stop || push.ReadLine(z, 0) == BlockingLineTransport::Read::Line) {
                // The 100 ms timeout lets the loop see stop even when no line comes.
                if (push.ReadLine(z, 100) != BlockingLineTransport::Read::Line) continue;
                const PushLineReading p = ReadPushLine(z);
                if (!p.message) continue;
                const TimeValue now = ServerNow(orv::SystemClock::Instance(), 0);
                for (auto& b : boards)
                    if (b.ApplyPush(p.message->kind, p.message->number, p.message->time, p.message->status, now)) break;
                if (p.message->number < 1 || p.message->number > maxNumber) continue;
                const auto n = static_cast<size_t>(p.message->number);
                boardAt[n] = nowNs();
                // Latency in ms, only for runners whose send time was recorded.
                if (sentAt[n] > 0) latencies.push_back(static_cast<double>(boardAt[n] - sentAt[n]) / 1e6);
            }
        });
        std::vector<std::thread> stations;
        // All 20 stations share one 4 s deadline.
        const auto end = SteadyClock::now() + std::chrono::seconds(4);
        for (int s = 0; s < 20; ++s)
            stations.emplace_back([&] {
                orv::test::LineClient c(server.Port());
                c.ReadLine();
                c.Ask("si");
                while (SteadyClock::now() < end) {
                    // The shared counter hands each readout to exactly one station; all stations
                    // stop once it passes the end of the list.
                    const size_t i = next++;
                    if (i >= readouts.size()) break;
                    sentAt[static_cast<size_t>(readouts[i].number)] = nowNs();
                    c.Send(readouts[i].line);
                    // Lines starting with "Z " are skipped until the station's own reply.
                    for (std::string r = c.ReadLine(); r.rfind("Z ", 0) == 0; r = c.ReadLine()) {}
                    repliedAt[static_cast<size_t>(readouts[i].number)] = nowNs();
                }
            });
        for (auto& t : stations) t.join();
        // 300 ms lets the pushes for the last readouts arrive before the reader stops.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
        reader.join();
    }
    std::vector<double> afterReply;
    for (size_t n = 0; n < boardAt.size(); ++n)
        if (boardAt[n] > 0 && repliedAt[n] > 0)
            afterReply.push_back(std::max<double>(0, static_cast<double>(boardAt[n] - repliedAt[n]) / 1e6));
    // Sorts in place; the index is p × size, capped at the last entry: with 200 values, p99 takes
    // index 198.
    auto pct = [](std::vector<double>& v, double p) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
    };
    state.counters["pushes"] = static_cast<double>(latencies.size());
    state.counters["send_p50_ms"] = pct(latencies, 0.50);
    state.counters["send_p99_ms"] = pct(latencies, 0.99);
    state.counters["after_reply_p50_ms"] = pct(afterReply, 0.50);
    state.counters["after_reply_p99_ms"] = pct(afterReply, 0.99);
    // pct has already sorted afterReply, so back() is its maximum.
    state.counters["after_reply_max_ms"] = afterReply.empty() ? 0 : afterReply.back();
    conn.Disconnect();
}
// One timed iteration over the whole 4 s run, measured in wall time.
BENCHMARK(BM_PushToBoard)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The Qt objects the server thread and the transports use need an application instance to
    // exist first.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
