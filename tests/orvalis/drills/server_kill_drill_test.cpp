// The server kill drill: stations send readouts as fast as they can while the data server
// process is killed (SIGKILL) at random moments and started again. Every readout the server
// answered with "S" must be in the database with its finish, no result row may be doubled,
// and the database must pass its integrity check. Bounded: a few kills, a few hundred cards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "event_fixture.h"
#include "line_client.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "../../support/run_command.h"

namespace orv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStations = 4;
constexpr int kCardsPerStation = 1500;  // more than the drill's time lets them read
constexpr int kKills = 4;
constexpr int kFirstCard = 700000;
constexpr int kZeroTime = 3600000;  // 10:00:00 in hundredths, race 1 of the fixture

// The finish a card is read with (time of day, hundredths); the stored finish is this minus
// the zero time.
int FinishOf(int card) { return kZeroTime + 50000 + (card - kFirstCard) * 100; }

// orvalis-cli serve as a child process with its output in a file; killed and reaped at the end.
class ServeChild {
public:
    ServeChild(std::string cli, std::string dir) : cli_(std::move(cli)), dir_(std::move(dir)) {}
    ~ServeChild() { Kill(); }

    // Starts on the port (0: the system picks); false when it did not say it listens in time.
    bool Start(int port) {
        const std::string out = dir_ + "/serve-" + std::to_string(++starts_) + ".out";
        const std::string p = std::to_string(port), log = dir_ + "/server.log";
        pid_ = fork();
        if (pid_ == 0) {  // only async-signal-safe calls here: the stations' threads run on
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            for (int other = 3; other < 1024; ++other) close(other);  // the stations' sockets stay theirs
            execl(cli_.c_str(), cli_.c_str(), "serve", dir_.c_str(), "--port", p.c_str(), "--address", "127.0.0.1",
                  "--log", log.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < end) {
            std::ifstream f(out);
            const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            const size_t at = text.find("listening on 127.0.0.1:");
            if (at != std::string::npos && text.find(" race ", at) != std::string::npos) {
                port_ = std::atoi(text.c_str() + at + 23);
                return true;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void Kill(int signal = SIGKILL) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int Port() const { return port_; }

private:
    std::string cli_, dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    int starts_ = 0;
};

// One readout station: reads its cards one after another, and like the real station sends a
// card again (on a new connection when needed) until the server answers it.
class Station {
public:
    Station(int first, int count) : first_(first), count_(count) {}

    // Sends until every card is answered, the drill says stop or the deadline passes.
    void Run(const std::atomic<int>& port, const std::atomic<bool>& stop, Clock::time_point deadline) {
        std::unique_ptr<test::LineClient> c;
        for (int card = first_; card < first_ + count_ && !stop && Clock::now() < deadline;) {
            if (!c) {
                c = std::make_unique<test::LineClient>();
                if (!c->Connect(port) || c->ReadLine(3000).rfind("O*V", 0) != 0 || c->Ask("si") != "OK") {
                    c.reset();
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
            }
            const std::string reply =
                c->Ask("s " + std::to_string(card) + ";-1;0;" + std::to_string(FinishOf(card)) + ";8;0");
            if (reply.rfind("S " + std::to_string(card) + ";", 0) == 0) {
                std::lock_guard lock(mutex_);
                answered_.insert(card);
                ++card;
            } else {
                c.reset();  // killed server, refused or cut reply: send again on a new connection
            }
        }
    }
    std::set<int> Answered() {
        std::lock_guard lock(mutex_);
        return answered_;
    }
    size_t Count() {
        std::lock_guard lock(mutex_);
        return answered_.size();
    }

private:
    int first_, count_;
    std::mutex mutex_;
    std::set<int> answered_;
};

TEST(ServerKillDrill, EveryAnsweredReadoutSurvivesKills) {
    const std::string cli = test::BinProgram("orvalis-cli");
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "orvalis-cli not built";
    test::ServerEventFixture fx;
    {
        Statement runner = fx.Db().Prepare(
            "INSERT INTO Runner (number, chipnr, firstname, lastname, \"class\", club, sex, country, chip_rent) "
            "VALUES (?1, ?2, 'Drill', ?3, 'H21', 'Club', 'M', 'EST', 0)");
        Statement result = fx.Db().Prepare(
            "INSERT INTO Result (runner_id, number, eday, \"class\", coursenr, starttime, finishtime, time, status, "
            "totaltime, penalty, oob, place) VALUES (?1, ?2, 1, 'H21', 101, 0, -1, -1, 9, -1, 0, 0, -1)");
        fx.Exec("BEGIN");
        for (int i = 0; i < kStations * kCardsPerStation; ++i) {
            const int number = 1000 + i;
            runner.Reset(true);
            runner.Bind(1, number).Bind(2, std::to_string(kFirstCard + i)).Bind(3, "Runner" + std::to_string(i));
            runner.Run();
            result.Reset(true);
            result.Bind(1, fx.Db().LastInsertId()).Bind(2, number);
            result.Run();
        }
        fx.Exec("COMMIT");
    }

    ServeChild server(cli, fx.Dir());
    ASSERT_TRUE(server.Start(0));
    std::atomic<int> port{server.Port()};
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("kill moments seed " + std::to_string(seed));

    const auto deadline = Clock::now() + std::chrono::seconds(40);
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<Station>> stations;
    std::vector<std::thread> threads;
    for (int s = 0; s < kStations; ++s) {
        stations.push_back(std::make_unique<Station>(kFirstCard + s * kCardsPerStation, kCardsPerStation));
        threads.emplace_back([&, st = stations.back().get()] { st->Run(port, stop, deadline); });
    }
    auto answeredSoFar = [&] {
        size_t n = 0;
        for (auto& s : stations) n += s->Count();
        return n;
    };
    // Each kill comes while readouts flow: after a random pause, and only once the server
    // has answered some readouts since it was started.
    std::vector<size_t> atKill;
    for (int k = 0; k < kKills; ++k) {
        const size_t before = answeredSoFar();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(100, 700)(random)));
        while (answeredSoFar() < before + 5 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        atKill.push_back(answeredSoFar());
        server.Kill();
        // The same port again; a moment's retry covers a bind that the kernel still holds.
        bool started = false;
        for (int attempt = 0; attempt < 20 && !started; ++attempt) {
            started = server.Start(port);
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(started) << "restart " << k + 1;
        ASSERT_EQ(server.Port(), port.load());
    }
    // The restarted server serves again.
    const size_t afterKills = answeredSoFar();
    while (answeredSoFar() < afterKills + 20 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    for (std::thread& t : threads) t.join();
    server.Kill(SIGTERM);
    ASSERT_EQ(atKill.size(), static_cast<size_t>(kKills));
    EXPECT_GE(answeredSoFar(), afterKills + 20) << "no readouts answered after the last restart";

    std::set<int> answered;
    for (auto& s : stations) {
        const std::set<int> a = s->Answered();
        answered.insert(a.begin(), a.end());
    }

    std::printf("server kill drill: %zu readouts answered, %d kills (answered before each: %zu", answered.size(), kKills,
                atKill[0]);
    for (size_t k = 1; k < atKill.size(); ++k) std::printf(", %zu", atKill[k]);
    std::printf(")\n");

    Database db = ConnectResultsDatabase(fx.Dir());
    {
        Statement check = db.Prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.Text(0), "ok");
    }
    Statement row = db.Prepare(
        "SELECT count(*), max(r.finishtime), max(r.status) FROM Result r JOIN Runner v ON v.id = r.runner_id "
        "WHERE v.chipnr = ?1 AND r.eday = 1");
    int missing = 0;
    for (int card : answered) {
        row.Reset(true);
        row.Bind(1, std::to_string(card));
        ASSERT_TRUE(row.Step());
        EXPECT_EQ(row.Int(0), 1) << "card " << card << ": result rows of race 1";
        if (row.Int64(1) != FinishOf(card) - kZeroTime) ++missing;
        EXPECT_NE(row.Int(2), 9) << "card " << card << " answered but stored as not yet read";
    }
    EXPECT_EQ(missing, 0) << "answered readouts whose finish is not stored";
    Statement doubled = db.Prepare("SELECT count(*) FROM (SELECT runner_id FROM Result WHERE eday = 1 "
                                   "GROUP BY runner_id HAVING count(*) > 1)");
    ASSERT_TRUE(doubled.Step());
    EXPECT_EQ(doubled.Int(0), 0);
}

}  // namespace
}  // namespace orv
