// The server client against a fake line transport: registration, test mode, readouts and their replies, and the
// ways a connection goes wrong.
#include <gtest/gtest.h>

#include "flow_fakes.h"
#include "tessil/flow/server_client.h"

namespace orv::test {
namespace {

struct ClientRig {
    // 2000 is the time in ms the client waits for a reply before it logs a missing one; the
    // no-reply test shows this.
    ClientRig() : client(transport, timer, 2000) {
        client.events.log = [this](const std::string& s) { log.push_back(s); };
        client.events.answered = [this](const PendingReadout& p, const ResultReply& r) {
            answered.push_back(p.id);
            replies.push_back(r);
        };
        client.events.refused = [this](const PendingReadout& p, const std::string& t) {
            refused.push_back(p.id);
            refusals.push_back(t);
        };
        client.events.testResult = [this](const std::string& t) { tests.push_back(t); };
        client.SetServer("10.0.0.2", 6001);
    }
    bool Logged(const std::string& text) const {
        for (const auto& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // The smallest valid reply: the false rental flag and zero entries, with the name "A B".
    static std::string Reply(int card) { return "S " + std::to_string(card) + ";3600000;4200000;600000;0;7;A;B;H21;C;False;0;"; }

    FakeTransport transport;
    VirtualTimer timer;
    ServerClient client;
    std::vector<std::string> log, tests, refusals;
    std::vector<uint64_t> answered, refused;
    std::vector<ResultReply> replies;
};

// A readout line with no start, no finish (-1 for both) and no punches.
PendingReadout Readout(uint64_t id, int32_t card) { return {id, card, "s " + std::to_string(card) + ";-1;0;-1;6;0;"}; }

TEST(ServerClient, RegistersAsStationAndTakesTheEventInformation) {
    ClientRig r;
    r.client.Connect();
    EXPECT_EQ(r.transport.host, "10.0.0.2");
    // Until the transport accepts the connection, nothing is sent. Each greeting step then sends
    // the next request: first the station name, then "i 0" after OK, then "si" after the event
    // information.
    r.transport.Accept();
    EXPECT_EQ(r.client.GreetingState(), 1);
    EXPECT_EQ(r.transport.sent, (std::vector<std::string>{"n Tessil"}));
    r.transport.Line("OK");
    EXPECT_EQ(r.client.GreetingState(), 2);
    EXPECT_EQ(r.transport.sent.back(), "i 0");
    r.transport.Line("I 1;2026-06-05;Forest;Spring Cup;36000;1;I;");
    EXPECT_EQ(r.transport.sent.back(), "si");
    EXPECT_TRUE(r.Logged("Spring Cup:1 (2026-06-05)"));
    EXPECT_EQ(r.client.Event().zeroTime, 36000);
    // The client counts as registered only after the server answers "si" with OK.
    EXPECT_FALSE(r.client.Registered());
    r.transport.Line("OK");
    EXPECT_TRUE(r.client.Registered());
    EXPECT_FALSE(r.client.AwaitingReply());
}

TEST(ServerClient, TestModeReportsTheEventOrNoConnection) {
    {
        ClientRig r;
        r.client.TestConnection("10.0.0.9", 7000);
        EXPECT_EQ(r.transport.port, 7000);
        r.transport.Accept();
        // A connection test registers under a different name. It stops once the event information
        // arrives: it reports the title, disconnects and never sends "si".
        EXPECT_EQ(r.transport.sent, (std::vector<std::string>{"n Tessil_Check"}));
        r.transport.Line("OK");
        r.transport.Line("I 1;2026-06-05;Forest;Spring Cup;36000;1;I;");
        EXPECT_EQ(r.tests, (std::vector<std::string>{"Connection OK, event:\nSpring Cup:1 (2026-06-05)"}));
        EXPECT_FALSE(r.transport.connected);
        EXPECT_EQ(r.transport.SentWith("si").size(), 0u);
    }
    {
        ClientRig r;
        r.client.TestConnection("10.0.0.9", 7000);
        r.transport.Refuse();
        EXPECT_EQ(r.tests, (std::vector<std::string>{"No Connection to result service!"}));
        EXPECT_TRUE(r.Logged("Connection failed, error #1"));
        // A failed test is reported once and is not followed by another connection attempt, even
        // after 60 s.
        r.timer.Advance(60000);
        EXPECT_EQ(r.transport.connects, 1);  // a test does not reconnect
    }
    {
        ClientRig r;  // a server without the event's race
        r.client.TestConnection("10.0.0.9", 7000);
        r.transport.Accept();
        r.transport.Line("OK");
        // An error after OK in test mode is reported the same way as a failed connection.
        r.transport.Line("E \"No Data\"");
        EXPECT_EQ(r.tests, (std::vector<std::string>{"No Connection to result service!"}));
    }
}

TEST(ServerClient, ReadoutsWaitForRegistrationAndLeaveWhenAnswered) {
    ClientRig r;
    r.client.Submit(Readout(1, 501));
    r.client.Submit(Readout(2, 502));
    // Submitting without a connection starts one, and only one for both readouts.
    EXPECT_EQ(r.transport.connects, 1);
    r.transport.Accept();
    r.transport.Line("OK");
    r.transport.Line("I 1;d;p;E;36000;0;I;");
    EXPECT_TRUE(r.transport.SentWith("s ").empty());  // not before "si" is answered
    r.transport.Line("OK");
    EXPECT_EQ(r.transport.SentWith("s ").size(), 2u);
    r.transport.Line(ClientRig::Reply(501));
    // An "E" reply refuses the readout whose card number follows the semicolon. The refusal text
    // is passed on without the "E " prefix.
    r.transport.Line("E \"Wrong chip nr\";502");
    EXPECT_EQ(r.answered, (std::vector<uint64_t>{1}));
    EXPECT_EQ(r.replies[0].record.Name, "A B");
    EXPECT_EQ(r.refused, (std::vector<uint64_t>{2}));
    EXPECT_EQ(r.refusals[0], "\"Wrong chip nr\";502");
    EXPECT_TRUE(r.Logged("ERROR! \"Wrong chip nr\";502"));
    EXPECT_EQ(r.client.Waiting(), 0u);
}

TEST(ServerClient, ErrAnswersTheReadout) {
    ClientRig r;
    r.transport.Register();
    r.client.Submit(Readout(1, 501));
    // "ERR" refuses the waiting readout, and nothing is left waiting.
    r.transport.Line("ERR");
    EXPECT_EQ(r.refused, (std::vector<uint64_t>{1}));
    EXPECT_TRUE(r.Logged("ERROR!::0!"));
    EXPECT_EQ(r.client.Waiting(), 0u);
}

TEST(ServerClient, AnswerForAnotherCardIsWrongDataAndTheReadoutGoesAgain) {
    ClientRig r;
    r.client.Connect();
    r.transport.Register();
    r.client.Submit(Readout(1, 124));
    // A reply for a card other than the one awaited counts as wrong data. The readout stays
    // waiting, and the connection is dropped so that it is sent again on the next connection.
    r.transport.Line(ClientRig::Reply(123));
    EXPECT_TRUE(r.Logged("Wrong data from server"));
    EXPECT_TRUE(r.answered.empty());
    EXPECT_FALSE(r.transport.connected);
    EXPECT_EQ(r.client.Waiting(), 1u);
    r.timer.Advance(ServerClient::kReconnectMs);
    EXPECT_EQ(r.transport.connects, 2);
    r.transport.Register();
    EXPECT_EQ(r.transport.SentWith("s 124;").size(), 2u);
    r.transport.Line(ClientRig::Reply(124));
    EXPECT_EQ(r.answered, (std::vector<uint64_t>{1}));
}

// The server could not store the readout because the secretariat held the database: it says so and the
// readout is sent again, not taken as answered.
TEST(ServerClient, BusyDatabaseSendsTheReadoutAgain) {
    // A busy database is recognised with or without a card number after it. Neither readout is
    // refused; both stay waiting and go out again, in order, on the next registered connection.
    for (const char* busy : {"E \"Database busy\";124", "E \"Database busy\""}) {
        ClientRig r;
        r.client.Connect();
        r.transport.Register();
        r.client.Submit(Readout(1, 124));
        r.client.Submit(Readout(2, 125));
        r.transport.Line(busy);
        EXPECT_TRUE(r.refused.empty()) << busy;
        EXPECT_EQ(r.client.Waiting(), 2u) << busy;
        EXPECT_TRUE(r.Logged("card 124 is sent again")) << busy;
        r.timer.Advance(ServerClient::kReconnectMs);
        r.transport.sent.clear();
        r.transport.Register();
        EXPECT_EQ(r.transport.SentWith("s "), (std::vector<std::string>{Readout(1, 124).line, Readout(2, 125).line}));
        r.transport.Line(ClientRig::Reply(124));
        r.transport.Line(ClientRig::Reply(125));
        EXPECT_EQ(r.answered, (std::vector<uint64_t>{1, 2})) << busy;
    }
}

// A line that cannot answer a readout ("OK", an event information) leaves it waiting: it is sent again on a new
// connection, never dropped as if the server had refused it.
TEST(ServerClient, ReplyOfTheWrongKindLeavesTheReadoutWaiting) {
    // "OK", an event information line and a "B" line cannot answer a readout. The readout stays
    // waiting, and within 30 s a new connection is made and it is sent again, so it is sent twice
    // in all.
    for (const char* line : {"OK", "I 1;2026-06-05;Forest;Spring Cup;36000;1;I;", "B 12;360000"}) {
        ClientRig r;
        r.client.Connect();
        r.transport.Register();
        r.client.Submit(Readout(1, 124));
        r.transport.Line(line);
        EXPECT_TRUE(r.refused.empty()) << line;
        EXPECT_EQ(r.client.Waiting(), 1u) << line;
        r.timer.Advance(30000);
        r.transport.Register();
        r.transport.Line(ClientRig::Reply(124));
        EXPECT_EQ(r.answered, (std::vector<uint64_t>{1})) << line;
        EXPECT_EQ(r.transport.SentWith("s 124;").size(), 2u) << line;
    }
}

TEST(ServerClient, BrokenRepliesAreWrongData) {
    // A reply counts as wrong data if it is too short, promises three entries with only one
    // present, or has a result beyond the 32-bit range.
    for (const char* line : {"S 124;1;2", "S 124;1;2;3;4;5;A;B;C;D;False;3;31;100;1;", "S 124;1;2;3999999999;4;5;A;B;C;D"}) {
        ClientRig r;
        r.client.Connect();
        r.transport.Register();
        r.client.Submit(Readout(1, 124));
        r.transport.Line(line);
        EXPECT_TRUE(r.Logged("Wrong data from server")) << line;
        EXPECT_EQ(r.client.Waiting(), 1u) << line;
    }
}

TEST(ServerClient, LostConnectionSendsEverythingAgainInOrder) {
    ClientRig r;
    r.client.Connect();
    r.transport.Register();
    for (int i = 1; i <= 3; ++i) r.client.Submit(Readout(i, 600 + i));
    r.transport.Line(ClientRig::Reply(601));
    r.transport.Close();
    EXPECT_TRUE(r.Logged("Disconnected"));
    EXPECT_EQ(r.client.Waiting(), 2u);
    // A lost connection is retried exactly kReconnectMs later, not 1 ms sooner.
    r.timer.Advance(ServerClient::kReconnectMs - 1);
    EXPECT_EQ(r.transport.connects, 1);
    r.timer.Advance(1);
    EXPECT_EQ(r.transport.connects, 2);
    // A refused attempt schedules the next one after another kReconnectMs.
    r.transport.Refuse();  // the server is still down
    r.timer.Advance(ServerClient::kReconnectMs);
    EXPECT_EQ(r.transport.connects, 3);
    r.transport.sent.clear();
    r.transport.Register();
    // Only the unanswered readouts are sent again, and in the order they were submitted.
    EXPECT_EQ(r.transport.SentWith("s "), (std::vector<std::string>{Readout(2, 602).line, Readout(3, 603).line}));
    r.transport.Line(ClientRig::Reply(602));
    r.transport.Line(ClientRig::Reply(603));
    EXPECT_EQ(r.answered, (std::vector<uint64_t>{1, 2, 3}));
}

// A full server greets with its refusal and closes: the station says "server full", keeps
// its readouts and gets in once a place is free.
TEST(ServerClient, FullServerIsSaidAndTriedAgain) {
    ClientRig r;
    r.client.Submit(Readout(1, 601));
    r.client.Connect();
    // The greeting is not given automatically here, so the refusal text arrives as the server's
    // first line.
    r.transport.Accept(false);
    r.transport.Line("Sorry, too many clients");
    r.transport.Close();
    EXPECT_TRUE(r.Logged("server full: 10.0.0.2:6001"));
    EXPECT_TRUE(r.client.ServerFull());
    // A full server never gets the station name, and the readout is kept until a later connection
    // registers.
    EXPECT_TRUE(r.transport.SentWith("n ").empty());
    EXPECT_EQ(r.client.Waiting(), 1u);
    r.timer.Advance(ServerClient::kReconnectMs);
    r.transport.Register();
    EXPECT_FALSE(r.client.ServerFull());
    EXPECT_EQ(r.transport.SentWith("s "), (std::vector<std::string>{Readout(1, 601).line}));

    ClientRig t;
    t.client.TestConnection("10.0.0.9", 7000);
    t.transport.Accept(false);
    t.transport.Line("Sorry, too many clients");
    // A connection test names the full server's address in its result instead of logging it.
    EXPECT_EQ(t.tests, (std::vector<std::string>{"server full (10.0.0.9:7000)"}));
}

TEST(ServerClient, NoReplyIsLoggedThenTheConnectionIsGivenUp) {
    ClientRig r;
    r.client.Connect();
    r.transport.Register();
    r.client.Submit(Readout(1, 777));
    // The first missed reply, after 2000 ms, is only logged, and the connection stays.
    r.timer.Advance(2000);
    EXPECT_TRUE(r.Logged("No reply from server for card 777"));
    EXPECT_TRUE(r.transport.connected);
    r.timer.Advance(10000);
    // Ten seconds later without a reply the connection is dropped. The readout is sent again after
    // the reconnect.
    EXPECT_FALSE(r.transport.connected);
    r.timer.Advance(ServerClient::kReconnectMs);
    r.transport.Register();
    EXPECT_EQ(r.transport.SentWith("s 777;").size(), 2u);
}

// A server that takes the connection but never greets (hung, or another service on the port) is given up like
// one that does not answer, and tried again while readouts wait.
TEST(ServerClient, NoGreetingIsGivenUp) {
    ClientRig r;
    r.client.Connect();
    r.transport.Accept(false);
    r.client.Submit(Readout(1, 777));
    // An ungreeted connection is kept for 9999 ms and is dropped at 10000 ms.
    r.timer.Advance(9999);
    EXPECT_TRUE(r.transport.connected);
    r.timer.Advance(1);
    EXPECT_FALSE(r.transport.connected);
    EXPECT_TRUE(r.Logged("No greeting from server"));
    r.timer.Advance(ServerClient::kReconnectMs);
    // The reconnect happens because a readout is still waiting.
    EXPECT_EQ(r.transport.connects, 2);
    r.transport.Register();
    r.transport.Line(ClientRig::Reply(777));
    EXPECT_EQ(r.answered, (std::vector<uint64_t>{1}));
    // A greeted connection stays, however long the station is idle.
    r.timer.Advance(60000);
    EXPECT_TRUE(r.transport.connected);
}

TEST(ServerClient, GarbageFromTheServerHarmsNothing) {
    ClientRig r;
    r.client.Connect();
    r.transport.Register();
    r.client.Submit(Readout(1, 501));
    // Empty, unknown or binary lines are logged and ignored. The waiting readout stays and is
    // answered by the next valid reply.
    for (const char* line : {"", "x", "hello world", "Z 1;2;-2;0", "\x01\x02garbage", "Q 1;2"}) r.transport.Line(line);
    EXPECT_TRUE(r.Logged("Unexpected line from server"));
    EXPECT_EQ(r.client.Waiting(), 1u);
    r.transport.Line(ClientRig::Reply(501));
    EXPECT_EQ(r.answered, (std::vector<uint64_t>{1}));
    // A line longer than kMaxLine drops the connection.
    r.transport.Line(std::string(ServerClient::kMaxLine + 1, 'S'));
    EXPECT_FALSE(r.transport.connected);
}

TEST(ServerClient, ManyReadoutsGoOutAFewAhead) {
    ClientRig r;
    r.client.Connect();
    r.transport.Register();
    for (int i = 1; i <= 20; ++i) r.client.Submit(Readout(i, 700 + i));
    // At most kMaxInFlight readouts are sent ahead of their replies. Each reply lets the next
    // readout go, so all 20 are sent and answered.
    EXPECT_EQ(r.transport.SentWith("s ").size(), size_t(ServerClient::kMaxInFlight));
    for (int i = 1; i <= 20; ++i) r.transport.Line(ClientRig::Reply(700 + i));
    EXPECT_EQ(r.transport.SentWith("s ").size(), 20u);
    EXPECT_EQ(r.answered.size(), 20u);
}

}  // namespace
}  // namespace orv::test
