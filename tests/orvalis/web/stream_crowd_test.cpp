// A thousand readers of the result stream on one web service while 20 stations read cards at
// full speed (bounded: 200 readouts, loopback only): every reader gets every event once and in
// order, readers that stop reading do not hold the others back, and the server's memory stays
// flat.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "../../support/stream_crowd.h"
#include "event_fixture.h"
#include "line_client.h"
#include "serve_process.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr int kReaders = 1000;
constexpr int kStalled = 10;
constexpr int kStations = 20;
constexpr int kEach = 10;

// Room for a thousand connections on both sides: the soft limit of open files raised to the
// hard one (the serve process inherits it); put back at the end.
class OpenFiles {
public:
    OpenFiles() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit raised = saved_;
        raised.rlim_cur = std::min<rlim_t>(saved_.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &raised);
    }
    ~OpenFiles() { setrlimit(RLIMIT_NOFILE, &saved_); }
    rlim_t Limit() const {
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        return now.rlim_cur;
    }

private:
    rlimit saved_{};
};

TEST(StreamCrowd, ThousandReadersGetEveryEventOnceInOrder) {
    if (test::ServeProcess::CliPath().empty()) GTEST_SKIP() << "orvalis-cli not built";
    OpenFiles files;
    if (files.Limit() < 2 * (kReaders + kStalled) + 256) GTEST_SKIP() << "open-file limit too low: " << files.Limit();
    test::ServerEventFixture fx;
    fs::create_directories(fs::path(fx.Dir()) / "localweb");
    test::ServeProcess serve(fx.Dir(), fx.Dir() + "/localweb", {"--max-clients", "40"});
    ASSERT_TRUE(serve.Ok()) << serve.Output();

    test::StreamCrowd crowd(serve.WebPort(), kReaders, kStalled);
    ASSERT_TRUE(crowd.WaitOpen(60000)) << crowd.Report().failed << " readers failed";
    const double rssOpen = serve.RssMb();

    // Four runners read out once, then given penalties again and again; each answer is one event (a card
    // read again with the same punches changes nothing and sends none).
    const char* cards[] = {"1001", "1002", "1004", "1006"};
    const char* numbers[] = {"1", "2", "4", "6"};
    std::atomic<int> accepted{0};
    {
        test::LineClient first(serve.DataPort());
        first.ReadLine();
        first.Ask("si");
        for (const char* card : cards)
            if (first.Ask(std::string("s ") + card + ";-1;0;3650000;8;3;31;36100;32;36200;33;36300").rfind("S ", 0) == 0)
                ++accepted;
    }
    std::vector<std::thread> stations;
    for (int s = 0; s < kStations; ++s) {
        stations.emplace_back([&, s] {
            test::LineClient station(serve.DataPort());
            station.ReadLine();
            station.Ask("si");
            for (int i = 0; i < kEach; ++i) {
                const std::string number = numbers[(s + i) % 4];
                const std::string penalty = std::to_string(100 * (s * kEach + i + 1));
                if (station.Ask("b " + number + ";" + penalty + ";SET").rfind("B ", 0) == 0) ++accepted;
            }
        });
    }
    for (std::thread& t : stations) t.join();
    ASSERT_GT(accepted.load(), kStations * kEach / 2);

    const uint64_t last = crowd.WaitSettled(1500, 120000);
    const test::StreamCrowd::Figures f = crowd.Report();
    EXPECT_GE(last, static_cast<uint64_t>(accepted.load()));
    EXPECT_EQ(f.reading, kReaders);
    EXPECT_EQ(f.failed, 0);
    EXPECT_EQ(f.outOfOrder, 0);
    EXPECT_EQ(f.events, static_cast<uint64_t>(kReaders) * last);
    // The events are not piled up per reader: what the server holds grows by far less than
    // the thousand copies of every event it sent.
    EXPECT_LT(serve.RssMb() - rssOpen, 64.0) << "open " << rssOpen << " MB, now " << serve.RssMb() << " MB";
    EXPECT_TRUE(serve.Running());
}

}  // namespace
}  // namespace orv
