// The readout journal over the real data server on loopback: a card read again with the same
// data (the reply's note and the station's ticket), with other data (nothing overwritten, the
// conflict listed), a card without finish whose punches the secretariat sees, an unknown card
// assigned afterwards and the assignment undone with orvalis-cli, the refused card's punches
// in orvalis-cli runner show; and a station storm with the server killed (kill -9), after
// which the journal holds the answered readouts.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "event_fixture.h"
#include "line_client.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "../../support/run_command.h"
#include "../../support/server_thread.h"
#include "tessil/flow/readout_protocol.h"
#include "tessil/print/ticket_content.h"
#include "tessil/print/ticket_from_record.h"

namespace orv {
namespace {

constexpr const char* kClean = "1001;-1;36050;3650000;8;3;31;36100;32;36200;33;36300";
constexpr const char* kOther = "1001;-1;36050;3660000;8;3;31;36100;32;36200;33;36400";

bool HaveCli() { return std::filesystem::exists(test::BinProgram("orvalis-cli")); }

class JournalServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(fx_.Dir() + "/event.ini") << "[EventSetup]\nDays=2\nActiveDay=1\n";
        ASSERT_TRUE(server_.StartError().empty()) << server_.StartError();
        ASSERT_TRUE(station_.Connect(server_.Port()));
        ASSERT_EQ(station_.ReadLine(), "O*V Welcome to ResultService");
        ASSERT_EQ(station_.Ask("n Finish 1"), "OK");
        ASSERT_EQ(station_.Ask("si"), "OK");
    }
    int64_t Col(int number, const std::string& col) {
        return fx_.QueryInt("SELECT " + col + " FROM Result WHERE eday=1 AND number=" + std::to_string(number));
    }
    // orvalis-cli readouts ARGS with the event's own program folder.
    test::CommandResult Cli(const std::string& args) {
        return test::RunCli("readouts " + args + " --program-dir '" + fx_.Dir() + "/program'");
    }

    test::ServerEventFixture fx_;
    test::ServerThread server_{fx_.Dir(), test::LoopbackSettings(0)};
    test::LineClient station_;
};

TEST_F(JournalServerTest, SameDataIsAnsweredAsStoredWithANoteOnTheTicket) {
    ASSERT_EQ(station_.Ask(std::string("s ") + kClean).rfind("S 1001;", 0), 0u);
    ASSERT_EQ(station_.Ask("b 1;6000;SET"), "B 1;56000");
    const std::string again = station_.Ask(std::string("s ") + kClean);
    EXPECT_TRUE(std::regex_search(again, std::regex(R"(;100;200;300;400;Already read at \d\d:\d\d:\d\d;$)"))) << again;
    EXPECT_EQ(Col(1, "penalty"), 6000);
    EXPECT_EQ(Col(1, "totaltime"), 56000);

    // The station shows the stored result and prints the note under it.
    const auto reply = ParseReadoutReply(again.substr(2), 0);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->extra, (std::vector<int32_t>{100, 200, 300, 400}));
    ASSERT_EQ(reply->note.rfind("Already read at ", 0), 0u);
    const auto ticket = DriverTicket(TicketFromReply(*reply, TicketHeader{}, SpeedOption::Kmh), SplitFormats{}, "d");
    std::vector<std::string> texts;
    for (const TicketLine& l : ticket) texts.push_back(l.text);
    const auto result = std::find(texts.begin(), texts.end(), "= :" + reply->record.ResultText);
    ASSERT_NE(result, texts.end());
    EXPECT_EQ(*(result + 1), reply->note);
    EXPECT_EQ(fx_.QueryInt("SELECT COUNT(*) FROM ReadoutJournal WHERE action='reread'"), 1);
}

TEST_F(JournalServerTest, OtherDataIsRefusedListedAndDecidedAtTheSecretariat) {
    if (!HaveCli()) GTEST_SKIP() << "orvalis-cli not built";
    ASSERT_EQ(station_.Ask(std::string("s ") + kClean).rfind("S 1001;", 0), 0u);
    EXPECT_EQ(station_.Ask(std::string("s ") + kOther),
              "E \"Card read before with other punches \xE2\x80\x94 see the secretariat\";1001");
    EXPECT_EQ(Col(1, "finishtime"), 50000);
    EXPECT_EQ(Col(1, "c_3_time"), 3630000);

    const test::CommandResult open = Cli("'" + fx_.Dir() + "' --conflicts --json");
    ASSERT_EQ(open.status, 0) << open.output;
    EXPECT_NE(open.output.find(std::string("\"raw\":\"") + kOther + "\""), std::string::npos) << open.output;
    EXPECT_NE(open.output.find("\"station\":\"Finish 1\",\"address\":\"127.0.0.1"), std::string::npos) << open.output;
    const int64_t conflict = fx_.QueryInt("SELECT id FROM ReadoutJournal WHERE action='conflict'");
    const test::CommandResult take = Cli("take '" + fx_.Dir() + "' " + std::to_string(conflict));
    ASSERT_EQ(take.status, 0) << take.output;
    EXPECT_EQ(Col(1, "finishtime"), 60000);
    EXPECT_EQ(Cli("'" + fx_.Dir() + "' --conflicts").output, "");
    // The decided conflict is not decided twice.
    const test::CommandResult again = Cli("keep '" + fx_.Dir() + "' " + std::to_string(conflict));
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("is decided already"), std::string::npos) << again.output;
}

TEST_F(JournalServerTest, RefusedCardsKeepTheirPunchesAndAnUnknownCardCanBeAssigned) {
    if (!HaveCli()) GTEST_SKIP() << "orvalis-cli not built";
    EXPECT_EQ(station_.Ask("s 1002;-1;0;-1;8;2;31;36100;32;36200"), "E \"No Finish Time\";1002");
    const test::CommandResult seen = Cli("'" + fx_.Dir() + "' --card 1002 --punches");
    ASSERT_EQ(seen.status, 0) << seen.output;
    EXPECT_NE(seen.output.find("number 2  refused: No Finish Time  Finish 1 127.0.0.1/"), std::string::npos)
        << seen.output;
    EXPECT_NE(seen.output.find("\n    31 10:01:40, 32 10:03:20\n"), std::string::npos) << seen.output;

    // Runner 4 read out with a borrowed card nobody has.
    EXPECT_EQ(station_.Ask("s 7777;-1;36050;3650000;8;3;31;36100;32;36200;33;36300"), "E \"Wrong chip nr\";7777");
    const std::string unknown = std::to_string(fx_.QueryInt("SELECT id FROM ReadoutJournal WHERE chipnr='7777'"));
    const test::CommandResult assign = Cli("assign '" + fx_.Dir() + "' " + unknown + " --number 4");
    ASSERT_EQ(assign.status, 0) << assign.output;
    EXPECT_EQ(Col(4, "finishtime"), 50000);
    EXPECT_EQ(Col(4, "status"), 0);  // his stored mispunch cleared by a clean card, as at the station

    const std::string assigned = std::to_string(fx_.QueryInt("SELECT id FROM ReadoutJournal WHERE action='assigned'"));
    const test::CommandResult undo = Cli("undo '" + fx_.Dir() + "' " + assigned);
    ASSERT_EQ(undo.status, 0) << undo.output;
    EXPECT_EQ(Col(4, "finishtime"), -1);
    EXPECT_EQ(Col(4, "status"), 4);
    const test::CommandResult list = Cli("'" + fx_.Dir() + "' --number 4");
    EXPECT_NE(list.output.find("undo (readout " + assigned + ")  orvalis-cli"), std::string::npos) << list.output;
}

// The desk looks the runner up rather than the journal: the refused card's punches are there.
TEST_F(JournalServerTest, RunnerShowHasTheRefusedCardsPunches) {
    if (!HaveCli()) GTEST_SKIP() << "orvalis-cli not built";
    EXPECT_EQ(station_.Ask("s 1002;-1;0;-1;8;2;31;36100;32;36200"), "E \"No Finish Time\";1002");
    const test::CommandResult shown =
        test::RunCli("runner show '" + fx_.Dir() + "' --number 2 --program-dir '" + fx_.Dir() + "/program'");
    ASSERT_EQ(shown.status, 0) << shown.output;
    EXPECT_TRUE(std::regex_search(shown.output, std::regex(R"(\n  race 1: Last readout \d+ at [-0-9]+ [:0-9]+: )"
                                                           R"(refused: No Finish Time\n    Finish -  Punches )"
                                                           R"(31 10:01:40, 32 10:03:20\n)")))
        << shown.output;
    EXPECT_EQ(shown.output.find("race 2: Last readout"), std::string::npos) << shown.output;
}

// ---------------------------------------------------------------- kill -9 during a storm

constexpr int kStations = 4;
constexpr int kCards = 400;

// orvalis-cli serve on a free loopback port; the port from its ready line.
struct ServeProcess {
    pid_t pid = -1;
    int port = 0;
    FILE* output = nullptr;

    explicit ServeProcess(const std::string& dir) {
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const std::string cli = test::BinProgram("orvalis-cli");
            execl(cli.c_str(), cli.c_str(), "serve", dir.c_str(), "--port", "0", "--address", "127.0.0.1",
                  "--max-clients", "10", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        output = fdopen(out[0], "r");
        char buf[256] = {};
        if (output && fgets(buf, sizeof buf, output)) {
            const std::string ready = buf;
            if (ready.rfind("listening on 127.0.0.1:", 0) == 0) port = std::atoi(ready.c_str() + ready.find(':') + 1);
        }
    }
    // The server's output stays open until it is gone: it logs there, and a closed pipe
    // would end it.
    void Kill() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (output) fclose(output);
        output = nullptr;
    }
    ~ServeProcess() { Kill(); }
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;
};

TEST(JournalStorm, AfterKillNineTheJournalHoldsTheAnsweredReadouts) {
    if (!HaveCli()) GTEST_SKIP() << "orvalis-cli not built";
    test::ServerEventFixture fx;
    {
        Statement runner = fx.Db().Prepare(
            "INSERT INTO Runner (number, chipnr, firstname, lastname, \"class\") VALUES (?, ?, 'F', 'L', 'H21')");
        Statement result = fx.Db().Prepare(
            "INSERT INTO Result (runner_id, number, eday, \"class\", coursenr, starttime, finishtime, time, status, "
            "totaltime, penalty) VALUES (?, ?, 1, 'H21', 101, 0, -1, -1, 9, -1, 0)");
        for (int i = 0; i < kCards; ++i) {
            runner.Reset(true);
            runner.Bind(1, 100 + i).Bind(2, std::to_string(20000 + i));
            runner.Run();
            result.Reset(true);
            result.Bind(1, fx.Db().LastInsertId()).Bind(2, 100 + i);
            result.Run();
        }
    }
    std::ofstream(fx.Dir() + "/event.ini") << "[EventSetup]\nDays=2\nActiveDay=1\n";
    ServeProcess server(fx.Dir());
    ASSERT_GT(server.port, 0);

    // Each station reads its own cards as fast as the answers come; every fifth card is one
    // nobody has (refused, journalled too).
    std::atomic<int> answeredCount{0};
    std::vector<std::vector<std::string>> sent(kStations), answered(kStations);
    std::vector<std::string> stopped(kStations);  // why a station stopped before the kill
    std::vector<std::thread> stations;
    for (int s = 0; s < kStations; ++s) {
        stations.emplace_back([&, s] {
            test::LineClient c;
            if (!c.Connect(server.port)) return;
            if (const std::string hello = c.ReadLine(10000); hello.rfind("O*V", 0) != 0) {
                stopped[s] = "greeting " + hello;
                return;
            }
            if (const std::string ok = c.Ask("n Storm " + std::to_string(s)); ok != "OK") {
                stopped[s] = "name " + ok;
                return;
            }
            for (int i = s; i < kCards; i += kStations) {
                const std::string card = std::to_string(i % 5 == 4 ? 90000 + i : 20000 + i);
                const std::string raw = card + ";-1;36050;" + std::to_string(3650000 + i) + ";8;3;31;36100;32;36200;33;36300";
                sent[s].push_back(raw);
                c.Send("s " + raw);
                const std::string reply = c.ReadLine(60000);
                if (reply.rfind("S " + card + ";", 0) != 0 && reply.rfind("E \"Wrong chip nr\";" + card, 0) != 0) {
                    stopped[s] = reply;
                    return;
                }
                answered[s].push_back(raw);
                ++answeredCount;
            }
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (answeredCount < 60 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.Kill();
    for (std::thread& t : stations) t.join();
    ASSERT_GE(answeredCount.load(), 60) << stopped[0] << " | " << stopped[1];

    Database db = OpenResultsDatabase(fx.Dir(), 2);
    std::multiset<std::string> journal;
    Statement st = db.Prepare("SELECT raw FROM ReadoutJournal");
    while (st.Step()) journal.insert(st.Text(0));
    // Every answered readout is there, once; beyond them at most the one readout each station
    // had sent and not yet seen answered (committed, its answer lost with the server).
    size_t inFlight = 0;
    for (int s = 0; s < kStations; ++s) {
        for (const std::string& raw : answered[s]) EXPECT_EQ(journal.count(raw), 1u) << raw;
        if (sent[s].size() > answered[s].size()) {
            ASSERT_EQ(sent[s].size(), answered[s].size() + 1);
            const size_t n = journal.count(sent[s].back());
            EXPECT_LE(n, 1u);
            inFlight += n;
        }
    }
    EXPECT_EQ(journal.size(), static_cast<size_t>(answeredCount.load()) + inFlight);
    // The journal and the results agree: a stored entry for every result row with a finish.
    Statement stored = db.Prepare("SELECT COUNT(*) FROM ReadoutJournal WHERE action='stored'");
    stored.Step();
    Statement finished = db.Prepare("SELECT COUNT(*) FROM Result WHERE eday=1 AND number>=100 AND finishtime>=0");
    finished.Step();
    EXPECT_EQ(stored.Int(0), finished.Int(0));
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
