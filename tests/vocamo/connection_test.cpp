// The speaker's request connection against a scripted server on loopback: the reply rules of
// SendRequest, login, the clock offset and every load operation, with malformed replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "script_server.h"
#include "vocamo/client/speaker_connection.h"
#include "vocamo/client/tcp_line_transport.h"

namespace orv {
namespace {

using tools::ScriptServer;

// A server that answers each request line with the scripted lines (nothing for an unknown one).
class Scripted {
public:
    // Wraps a ScriptServer that answers through this object's script. The greeting can be changed
    // so the server can act as one that turns clients away.
    explicit Scripted(std::string greeting = "O*V Welcome to ResultService")
        : server_([this](const std::string& line, ScriptServer::Session& s) { Answer(line, s); }, std::move(greeting)) {}
    // Sets or replaces the reply to one request line. It takes the mutex because Answer runs on
    // the server's session thread while the test thread calls this. delayMs holds the reply back
    // to imitate a slow server.
    void On(const std::string& request, std::vector<std::string> reply, int delayMs = 0) {
        std::lock_guard lock(mutex_);
        script_[request] = {std::move(reply), delayMs};
    }
    ScriptServer& Server() { return server_; }
    std::string Port() const { return std::to_string(server_.Port()); }

private:
    // Copies the reply under the lock, then sleeps and sends outside it, so a delayed reply never
    // blocks On. An unscripted line sends nothing, which leaves the client waiting until its
    // timeout. The lines are joined with CRLF and sent in one raw write.
    void Answer(const std::string& line, ScriptServer::Session& s) {
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            auto it = script_.find(line);
            if (it == script_.end()) return;
            reply = it->second;
        }
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        std::string bytes;
        for (const auto& l : reply.lines) bytes += l + "\r\n";
        s.SendRaw(bytes);
    }
    struct Reply {
        std::vector<std::string> lines;
        int delayMs = 0;
    };
    // Guards script_ between the test thread and the session threads.
    std::mutex mutex_;
    std::map<std::string, Reply> script_;
    // Declared last, so it is constructed after and destroyed before mutex_ and script_, which its
    // handler uses.
    ScriptServer server_;
};

class ConnectionTest : public ::testing::Test {
protected:
    // conn_ is declared after clock_ and transport_, so both exist before it takes them. Every
    // fixture connection logs in with "n Vocamo" and gets OK.
    ConnectionTest() : clock_(LocalDateTime{2026, 6, 14, 12, 0, 0, 0}), conn_(transport_, clock_) {
        server_.On("n Vocamo", {"OK"});
        server_.On("a 0", {"A 4320000"});  // 12:00:00, as the local clock
    }
    // An ASSERT in this void helper returns only from the helper; the calling test keeps running.
    void Connect() { ASSERT_TRUE(conn_.ConnectToServer("127.0.0.1", server_.Port())); }

    Scripted server_;
    FixedClock clock_;
    TcpLineTransport transport_;
    TdmYhendus2006 conn_;
};

TEST_F(ConnectionTest, LogsInAsVocamoAndSaysQuitOnDisconnect) {
    Connect();
    conn_.Disconnect();
    EXPECT_FALSE(conn_.Connected());
    // The server records lines on its own thread, so this waits up to 50 × 10 ms for the login and
    // the "quit".
    for (int i = 0; i < 50 && server_.Server().Received().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server_.Server().Received(), (std::vector<std::string>{"n Vocamo", "quit"}));
}

TEST(Connection, NoServerOrRefusalFailsToConnect) {
    FixedClock clock;
    TcpLineTransport transport;
    TdmYhendus2006 conn(transport, clock);
    // The probe's port is free once the probe is gone, so this connection is refused.
    int freePort = 0;
    {
        ScriptServer probe([](const std::string&, ScriptServer::Session&) {});
        freePort = probe.Port();
    }
    EXPECT_FALSE(conn.ConnectToServer("127.0.0.1", std::to_string(freePort)));
    // A greeting other than the welcome line means the server is full, so connecting fails.
    Scripted full("Sorry, too many clients");
    EXPECT_FALSE(conn.ConnectToServer("127.0.0.1", full.Port()));
    Scripted silentLogin;  // greets but never answers "n"
    // With a 200 ms wait, the unanswered "n" fails quickly instead of after the default wait.
    conn.SetReplyTimeoutMs(200);
    EXPECT_FALSE(conn.ConnectToServer("127.0.0.1", silentLogin.Port()));
    EXPECT_FALSE(conn.Connected());
}

TEST_F(ConnectionTest, SendRequestResults) {
    struct Case {
        const char* name;
        char letter;
        std::string argument, sent;
        std::vector<std::string> reply;
        RequestResult result;
        size_t lines;  // reply lines kept
    } cases[] = {
        {"count_matches", 'c', "1;H21", "c 1;H21", {"C 1", "C 2", "C 3", "L 3"}, RequestResult::List, 3},
        {"count_too_high", 'c', "1;H22", "c 1;H22", {"C 1", "C 2", "C 3", "L 4"}, RequestResult::Error, 4},
        {"count_not_a_number", 'c', "1;H23", "c 1;H23", {"C 1", "L x1"}, RequestResult::Error, 2},
        {"empty_class", 'c', "1;X", "c 1;X", {"L 0"}, RequestResult::List, 0},
        {"several_lines_ok", 'r', "1", "r 1", {"R 1", "OK"}, RequestResult::Ok, 2},
        {"error_reply", 'p', "9;1", "p 9;1", {"E \"Wrong Number\""}, RequestResult::Error, 1},
        {"plain_err", 'd', "1", "d 1", {"ERR"}, RequestResult::Error, 1},
        {"one_line", 'i', "0", "i 0", {"I 1;x"}, RequestResult::Ok, 1},
        {"argument_ignored_for_a", 'a', "zzz", "a 0", {"A 4320000"}, RequestResult::Ok, 1},
        {"a_data_line_reading_TIMEOUT", 'i', "1", "i 1", {"TIMEOUT"}, RequestResult::Ok, 1},
        {"argument_ignored_for_k", 'k', "zzz", "k 0", {"K H21;1;2;3;4", "L 1"}, RequestResult::List, 1},
    };
    // Each case scripts its own request line, so an earlier case's reply is never asked for again.
    // For a List result the "L" line is dropped from the kept lines; an error keeps them all.
    Connect();
    for (const auto& c : cases) {
        server_.On(c.sent, c.reply);
        EXPECT_EQ(conn_.SendRequest(c.letter, c.argument), c.result) << c.name;
        EXPECT_EQ(conn_.ReplyLines().size(), c.lines) << c.name;
    }
}

TEST_F(ConnectionTest, LettersWithoutReplyRulesAreNotSent) {
    Connect();
    // Only the two login-time lines reach the server, so these letters fail before anything is
    // sent.
    for (char letter : {'l', 's', 't', 'w', 'Z'}) EXPECT_EQ(conn_.SendRequest(letter, "1"), RequestResult::Error) << letter;
    server_.On("a 0", {"A 1"});
    EXPECT_EQ(conn_.SendRequest('a', ""), RequestResult::Ok);
    EXPECT_EQ(server_.Server().Received(), (std::vector<std::string>{"n Vocamo", "a 0"}));
}

TEST_F(ConnectionTest, SilenceIsATimeoutAndTheLateReplyDoesNotAnswerTheNextRequest) {
    EXPECT_EQ(kReplyTimeoutMs, 5000);
    Connect();
    conn_.SetReplyTimeoutMs(300);
    // The 500 ms delay is longer than the 300 ms wait, so the request times out with the "I" line
    // still to come.
    server_.On("i 0", {"I 1;late"}, 500);
    EXPECT_EQ(conn_.SendRequest('i', "0"), RequestResult::Timeout);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the late "I" line arrives now
    server_.On("p 1;1", {"P 1;1;H21;Ann;Ox;Club;0;1;1;1;0;"});
    // The reply must be the "P" line, not the late "I" line that arrived while idle.
    EXPECT_EQ(conn_.SendRequest('p', "1;1"), RequestResult::Ok);
    EXPECT_EQ(conn_.ReplyLines().front().substr(0, 3), "P 1");
}

// A reply that comes after the wait ran out must not be read as the reply of the next request,
// even when the next request is already on its way when the late reply arrives.
TEST_F(ConnectionTest, AReplyLaterThanTheWaitNeverAnswersTheNextRequest) {
    Connect();
    conn_.SetReplyTimeoutMs(200);
    // The H21 reply comes 400 ms after the request, twice the 200 ms wait.
    server_.On("c 1;H21", {"C 1;1;H21;Ann;Ox;Club;0;1;1;1;0;", "L 1"}, 400);
    server_.On("c 1;D21", {"C 2;1;D21;Eve;Elk;Club;0;1;1;1;0;", "L 1"});
    std::vector<tIndivTulemus> entries;
    EXPECT_FALSE(conn_.LoadClassResults(1, "H21", 0, 0, entries));
    EXPECT_EQ(conn_.LastError(), "TIMEOUT");
    // The next class is asked for before the late H21 reply has come.
    conn_.SetReplyTimeoutMs(2000);
    // D21 is asked for while the late H21 reply is still under way; the entries must come from the
    // D21 reply only.
    ASSERT_TRUE(conn_.LoadClassResults(1, "D21", 0, 0, entries)) << conn_.LastError();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].number, 2);
    EXPECT_EQ(entries[0].name, "Eve Elk");
}

// A reply that trickles (a line now and then, each well within the wait for one line) still
// ends at the request's deadline, before the count line that would have completed it.
TEST(Connection, TricklingReplyEndsAtTheRequestDeadline) {
    // Sends a K line every 100 ms, 40 in all (about 4 s), and then "L 40". It stops early when the
    // session closes.
    ScriptServer server([](const std::string& line, ScriptServer::Session& s) {
        if (line == "n Vocamo") return s.SendLine("OK");
        if (line != "k 0") return s.SendLine("ERR");
        for (int i = 0; i < 40 && !s.closing; ++i) {
            s.SendLine("K H" + std::to_string(i) + ";1;1000;3;0");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        s.SendLine("L 40");
    });
    FixedClock clock(LocalDateTime{2026, 6, 14, 12, 0, 0, 0});
    TcpLineTransport transport;
    TdmYhendus2006 conn(transport, clock);
    ASSERT_TRUE(conn.ConnectToServer("127.0.0.1", std::to_string(server.Port())));
    EXPECT_EQ(kRequestDeadlineMs, 30000);
    // Each 100 ms gap is well within the 3000 ms wait for one line, but the 1000 ms deadline for
    // the whole request ends it first.
    conn.SetReplyTimeoutMs(3000);
    conn.SetRequestDeadlineMs(1000);
    EXPECT_EQ(conn.SendRequest('k', ""), RequestResult::Timeout);
    EXPECT_LT(conn.ReplyLines().size(), 40u);
    EXPECT_FALSE(conn.Connected());  // the rest of that reply must not answer the next request
}

// The server closed the request connection (restarted, or dropped us): the next request logs in
// again on its own instead of failing until the operator reconnects.
TEST_F(ConnectionTest, ARequestAfterTheServerDroppedTheConnectionLogsInAgain) {
    Connect();
    // The server's 4320000 equals the fixed clock's 12:00:00, so the offset is 0.
    conn_.SetClockOffset(conn_.ReadClockOffset());
    EXPECT_EQ(conn_.ClockOffset(), 0);
    // The server comes back with its clock set 90 s ahead: a new connection measures it again.
    server_.On("a 0", {"A 4329000"});
    server_.Server().DropAll();
    // Gives the client side time to see the closed connection before the next request.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server_.On("i 0", {"I 2;2026-06-14;Elva;Spring Cup;36000;1;I;"});
    tVoistlus event;
    ASSERT_TRUE(conn_.LoadEventInfo(event)) << conn_.LastError();
    EXPECT_EQ(event.name, "Spring Cup");
    const auto lines = server_.Server().Received();
    // Two logins: the first, and the automatic one before the event request.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("n Vocamo")), 2);
    EXPECT_EQ(conn_.ClockOffset(), 90);
    // After the operator's own Disconnect nothing is reopened.
    conn_.Disconnect();
    EXPECT_EQ(conn_.SendRequest('i', "0"), RequestResult::Error);
    EXPECT_FALSE(conn_.Connected());
}

TEST(Connection, NotConnectedSendsNothing) {
    FixedClock clock;
    TcpLineTransport transport;
    TdmYhendus2006 conn(transport, clock);
    EXPECT_EQ(conn.SendRequest('a', "0"), RequestResult::Error);
    EXPECT_EQ(conn.ReadClockOffset(), 0);
}

// The server time is in hundredths and the offset is in seconds, cut toward zero. For example,
// −9070 hundredths is −90.7 s, which gives −90, and +9070 gives +90. An error reply gives 0.
TEST_F(ConnectionTest, ClockOffsetInWholeSecondsTowardZero) {
    struct Case {
        int serverTime;
        int offset;
    } cases[] = {
        {4320000 - 9000, -90},
        {4320000 - 9070, -90},
        {4320000 + 9070, 90},
        {4320000, 0},
    };
    Connect();
    for (const auto& c : cases) {
        server_.On("a 0", {"A " + std::to_string(c.serverTime)});
        EXPECT_EQ(conn_.ReadClockOffset(), c.offset) << c.serverTime;
    }
    server_.On("a 0", {"E \"x\""});
    EXPECT_EQ(conn_.ReadClockOffset(), 0);
}

// The date is cut to 10 characters and the 60-character name to 50. The zero time of 36000 s
// becomes 3600000 hundredths. "R" marks a relay. A failed load leaves the event as it was.
TEST_F(ConnectionTest, EventInfo) {
    Connect();
    const std::string longName(60, 'N');
    server_.On("i 0", {"I 2;2026-06-14xx;Tartu;" + longName + ";36000;1;R;"});
    tVoistlus e;
    ASSERT_TRUE(conn_.LoadEventInfo(e));
    EXPECT_EQ(e.day, 2);
    EXPECT_EQ(e.date, "2026-06-14");
    EXPECT_EQ(e.name, std::string(50, 'N'));
    EXPECT_EQ(e.zeroTime, 3600000);
    EXPECT_EQ(e.fractionDigits, 1);
    EXPECT_TRUE(e.relay);
    server_.On("i 0", {"E \"No Data\""});
    EXPECT_FALSE(conn_.LoadEventInfo(e));
    EXPECT_EQ(e.day, 2);  // unchanged
}

// The line count 124 covers every line, the noise line included. "X noise" is skipped, empty
// fields read as 0, and names are cut to 10 characters. Of the 123 K lines, only the first 100 are
// kept. In the second reply one K line against "L 2" is a count mismatch, so the table is empty.
TEST_F(ConnectionTest, ClassTableSkipsForeignLinesAndStopsAtAHundred) {
    Connect();
    std::vector<std::string> reply = {"K H21;101;5200;14;180", "X noise", "K D21;;;;", "K VeryLongClassName;1;2;3;4"};
    for (int i = 0; i < 120; ++i) reply.push_back("K C" + std::to_string(i) + ";1;1;1;1");
    reply.push_back("L " + std::to_string(reply.size()));
    server_.On("k 0", reply);
    const auto table = conn_.LoadClassList();
    ASSERT_EQ(table.size(), 100u);
    EXPECT_EQ(table[0].name, "H21");
    EXPECT_EQ(table[0].length, 5200);
    EXPECT_EQ(table[0].controls, 14);
    EXPECT_EQ(table[1].name, "D21");
    EXPECT_EQ(table[1].courseId, 0);
    EXPECT_EQ(table[2].name, "VeryLongCl");
    server_.On("k 0", {"K H21;1;1;1;1", "L 2"});
    EXPECT_TRUE(conn_.LoadClassList().empty());
}

// For Jaan, the start of 36000 plus the zero time of 3600000 gives 3636000, shown as 10:06:00. The
// total of 354000 is shown with one digit: 00:59:00.0. The name is cut to 20 characters and the
// club to 15. A start of −1 stays −1, but a total of −1 becomes no result ("NA"). "C short;line"
// is dropped.
TEST_F(ConnectionTest, ClassResultsFillEntriesAndKeepThemOnFailure) {
    Connect();
    server_.On("c 1;H21", {"C 7;1;H21;Jaan;Tamm;Tartu OK;36000;390000;354000;101;0;",
                           "C 8;1;H21;Liis;Saar-Kaskmäe-Pikknimi;Rakvere Orienteerumisklubi;-1;-1;-1;101;0;",
                           "C short;line", "C 9;1;H21;Ann;Ox;;abc;;x;", "L 4"});
    std::vector<tIndivTulemus> entries;
    ASSERT_TRUE(conn_.LoadClassResults(1, "H21", 1, 3600000, entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].number, 7);
    EXPECT_EQ(entries[0].name, "Jaan Tamm");
    EXPECT_EQ(entries[0].start, 3636000);
    EXPECT_EQ(entries[0].startText, "10:06:00");
    EXPECT_EQ(entries[0].total, 354000);
    EXPECT_EQ(entries[0].totalText, "00:59:00.0");
    EXPECT_TRUE(entries[0].readoutMark);
    EXPECT_EQ(entries[1].name, "Liis Saar-Kaskmäe-Pi");
    EXPECT_EQ(entries[1].club, "Rakvere Oriente");
    EXPECT_EQ(entries[1].start, -1);
    EXPECT_EQ(entries[1].total, kNoResult);
    EXPECT_EQ(entries[1].totalText, "NA");
    EXPECT_EQ(entries[2].start, 3600000);  // a non-number reads as 0
    EXPECT_EQ(entries[2].total, 0);

    // Three failures: one C line against "L 2", an error reply, and no reply at all (200 ms wait).
    // In each case the three entries already loaded stay.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"C 1;1;H21;a;b;c;0;0;0;", "L 2"}, {"E \"x\""}, {}}) {
        server_.On("c 1;H21", bad);
        conn_.SetReplyTimeoutMs(bad.empty() ? 200 : 5000);
        EXPECT_FALSE(conn_.LoadClassResults(1, "H21", 1, 3600000, entries));
        EXPECT_EQ(entries.size(), 3u);
    }
}

// Only the first 204 runners of the reply are kept.
TEST_F(ConnectionTest, TenThousandRunnersAreCutAt204) {
    Connect();
    std::vector<std::string> reply;
    for (int i = 1; i <= 10000; ++i) reply.push_back("C " + std::to_string(i) + ";1;H21;A;B;C;0;-1;-1;1;0;");
    reply.push_back("L 10000");
    server_.On("c 1;H21", reply);
    std::vector<tIndivTulemus> entries;
    ASSERT_TRUE(conn_.LoadClassResults(1, "H21", 0, 0, entries));
    ASSERT_EQ(entries.size(), 204u);
    EXPECT_EQ(entries.back().number, 204);
}

// A reply is held whole before it is read: one of long lines must not take all the memory there
// is. It is refused once it passes the byte limit, and the connection closed.
TEST_F(ConnectionTest, AReplyOfTooManyBytesIsRefused) {
    // About 60 KB per line, with 20 lines more than fit in kMaxReplyBytes, so the byte limit is
    // passed before the count line.
    Connect();
    const std::string line = "C 1;1;H21;" + std::string(60000, 'x') + ";B;C;0;-1;-1;1;0;";
    const size_t lines = kMaxReplyBytes / line.size() + 20;
    std::vector<std::string> reply(lines, line);
    reply.push_back("L " + std::to_string(lines));
    server_.On("c 1;H21", reply);
    std::vector<tIndivTulemus> entries;
    EXPECT_FALSE(conn_.LoadClassResults(1, "H21", 0, 0, entries));
    EXPECT_EQ(conn_.LastError(), "reply too long");
    EXPECT_TRUE(conn_.ReplyLines().size() < lines);
    EXPECT_FALSE(conn_.Connected());
}

// These are totals before day 3, from days 1 and 2. Runner 2 has 300000 + 310000 = 610000 over 2
// days. Runner 1 ran day 1 only. Runner 3 is left out because it has no day-1 line.
TEST_F(ConnectionTest, EarlierTotalsCountTheDaysARunnerHadAResult) {
    Connect();
    server_.On("c 1;H21", {"C 1;1;H21;A;B;C;0;0;360000;1;0;", "C 2;1;H21;A;B;C;0;0;300000;1;0;",
                           "C 4;1;H21;A;B;C;0;-1;-1;1;0;", "L 3"});
    server_.On("c 2;H21", {"C 2;2;H21;A;B;C;0;0;310000;1;0;", "C 3;2;H21;A;B;C;0;0;1;1;0;", "L 2"});
    std::vector<tSummaTulemus> sums;
    ASSERT_TRUE(conn_.LoadEarlierTotals(3, "H21", sums));
    ASSERT_EQ(sums.size(), 3u);  // runner 3 was absent on day 1
    // No result on day 1 (-1) is no result yet, as in a class load: not a time of -1.
    EXPECT_EQ(sums[2].number, 4);
    EXPECT_EQ(sums[2].earlierTotal, kNoResult);
    EXPECT_EQ(sums[0].number, 1);
    EXPECT_EQ(sums[0].days, 1);
    EXPECT_EQ(sums[1].earlierTotal, 610000);
    EXPECT_EQ(sums[1].days, 2);
    std::vector<tSummaTulemus> none;
    // Day 1 has no earlier days: success, with no totals.
    EXPECT_TRUE(conn_.LoadEarlierTotals(1, "H21", none));
    EXPECT_TRUE(none.empty());
}

TEST_F(ConnectionTest, SplitTimesOfFlaggedRunnersEndWithTheFinish) {
    Connect();
    // Four split fields fill splits[1] to [4], and the finish is added as [5]. Each is divided by
    // 100: 3606000 gives 36060. A −1 split stays −1.
    server_.On("d 5;1", {"D 5;1;H21;A;B;C;6000;366000;360000;101;3606000;3612000;-1;3630000;"});
    // No splits and a finish of −1 give a split count of 0.
    server_.On("d 6;1", {"D 6;1;H21;A;B;C;0;-1;-1;101;"});
    std::vector<tIndivTulemus> entries(3);
    entries[0].number = 5;
    entries[0].splitFlag = true;
    entries[1].number = 6;
    entries[1].splitFlag = true;
    entries[2].number = 7;  // not flagged: no request
    conn_.LoadSplitTimes(1, entries, 3600000);
    EXPECT_EQ(entries[0].splitCount, 5);
    EXPECT_EQ(entries[0].splits[1], 36060);
    EXPECT_EQ(entries[0].splits[3], -1);
    EXPECT_EQ(entries[0].splits[5], 39660);  // finish 10:00:00 + 1:01:00
    EXPECT_EQ(entries[1].splitCount, 0);
    for (const auto& line : server_.Server().Received()) EXPECT_NE(line, "d 7;1");
}

TEST_F(ConnectionTest, FindRunner) {
    Connect();
    server_.On("p 12;1", {"P 12;1;H21;Ann;Ox;Club;360000;720000;360000;101;-1;"});
    server_.On("p 13;1", {"E \"Wrong Number\""});
    // The start of 360000 hundredths is shown as "01:00:00.00", and the −1 in the last field marks
    // the runner out of competition. A wrong number gives a runner numbered 0.
    const tIndivTulemus found = conn_.FindRunner(1, "12");
    EXPECT_EQ(found.number, 12);
    EXPECT_EQ(found.className, "H21");
    EXPECT_EQ(found.startText, "01:00:00.00");
    EXPECT_EQ(found.totalText, "01:00:00.00");
    EXPECT_TRUE(found.outOfCompetition);
    EXPECT_EQ(conn_.FindRunner(1, "13").number, 0);
}

TEST_F(ConnectionTest, RelayLines) {
    Connect();
    // After the team fields come runner and leg-time pairs, with legs numbered from 1. Team B's
    // Bob has −1, which is no result, so only one leg is done. Team C's two "*NOAD*" legs, 1000 +
    // 2000, give the earlier time 3000, and adding Cid's 100 gives 3100.
    server_.On("v 1;M21", {"V 101;x;y;Team A;Club A;EST;", "V 102;x;y;Team B;Club B;EST;Ann;300000;Bob;-1;extra",
                           "V 103;x;y;Team C;Club C;EST;*NOAD*;1000;*NOAD*;2000;Cid;100;", "L 3"});
    RelayLoad load;
    ASSERT_TRUE(conn_.LoadRelayResults(1, "M21", 3600000, load));
    ASSERT_EQ(load.teams.size(), 3u);
    EXPECT_EQ(load.teams[0].legsDone, 0);
    EXPECT_EQ(load.teams[1].legsDone, 1);
    EXPECT_EQ(load.teams[1].legs[2].legTime, kNoResult);
    EXPECT_EQ(load.teams[1].legs[2].runner, "Bob");
    EXPECT_EQ(load.teams[2].earlierTime, 3000);
    EXPECT_EQ(load.teams[2].overallTime, 3100);
    EXPECT_EQ(load.maxLegs, 1);
}

TEST_F(ConnectionTest, CourseLegsAddTheFinishLeg) {
    Connect();
    // Course 101 is 2000 long with legs 400, 500 and 700. The finish leg is 2000 − 1600 = 400.
    server_.On("r 1", {"R 1;101;2000;3;31;400;32;500;33;700;", "R 1;102;1000;1;31;200;", "L 2"});
    CourseLegs legs;
    ASSERT_TRUE(conn_.LoadCourseLegs(1, 101, legs));
    EXPECT_EQ(legs.legs, (std::vector<int>{400, 500, 700, 400}));
    // A course that is not in the reply fails.
    EXPECT_FALSE(conn_.LoadCourseLegs(1, 999, legs));
}

}  // namespace
}  // namespace orv
