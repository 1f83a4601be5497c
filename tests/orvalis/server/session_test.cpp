// The data server over real loopback TCP: greeting, conversations, pushes, client limit,
// "quit", stop, disconnect from the client list, long lines and parallel stations.
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "../../support/server_thread.h"
#include "event_fixture.h"
#include "line_client.h"
#include "orvalis/server/qt/client_list_model.h"
#include "orvalis/server/qt/data_server.h"

namespace orv {
namespace {

using test::LineClient;

// The server on a port the system picks; a server that does not start fails the test.
class ServerHarness : public test::ServerThread {
public:
    // Port 0 is forced through OnAnyPort before the base starts the server, so each harness gets a
    // port the system picks; a start error is recorded with ADD_FAILURE, which lets the test body
    // go on.
    ServerHarness(const std::string& dir, ServerSettings settings, int race = 1)
        : ServerThread(dir, OnAnyPort(std::move(settings)), race) {
        if (!StartError().empty()) ADD_FAILURE() << StartError();
    }
    // How many log lines hold the text, once that many are there or after a generous wait.
    int LogCount(const std::string& text, int atLeast) {
        int n = 0;
        // Polls up to 300 times, 10 ms apart, about 3 s in all, and returns the last count even if
        // it stays below atLeast. With atLeast 0 the first scan already meets n >= 0, so a test
        // expecting no such line pays no wait: PushesReachPushClientsOnlyWhenOn relies on this
        // when pushing is on.
        for (int i = 0; i < 300; ++i) {
            const auto lines = Log().Lines();
            n = static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                               [&](const std::string& l) { return l.find(text) != std::string::npos; }));
            if (n >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return n;
    }

private:
    // Takes the settings by value, so the caller's settings_ keep their own port.
    static ServerSettings OnAnyPort(ServerSettings s) {
        s.port = 0;
        return s;
    }
};

// Each accepted connection reads this as its first line; a refused one reads a refusal line or is
// simply closed.
constexpr const char* kGreeting = "O*V Welcome to ResultService";
// The server answers this readout with a line starting 'S 1001;3600000;3650000;50000;', where
// 50000 is 3650000 minus 3600000; the same 50000 shows up in the 'Z 1;50000;-2;0' push.
const std::string kCleanReadout = "s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300";

class SessionTest : public ::testing::Test {
protected:
    // Supplies the event directory every harness here opens; settings_ starts with defaults that a
    // test changes before building its harness.
    test::ServerEventFixture fx_;
    ServerSettings settings_;
};

TEST_F(SessionTest, StationConversation) {
    ServerHarness h(fx_.Dir(), settings_);
    LineClient c(h.Port());
    // The greeting must be consumed first, because Ask returns the next line the client receives.
    EXPECT_EQ(c.ReadLine(), kGreeting);
    EXPECT_EQ(c.Ask("n Finish 1"), "OK");
    EXPECT_EQ(c.Ask("i 0"), "I 1;2026-06-01;Forest;Race one;36000;0;I;");
    EXPECT_EQ(c.Ask("si"), "OK");
    // Only the first 40 characters are fixed; the rest of the reply is not checked.
    EXPECT_EQ(c.Ask(kCleanReadout).substr(0, 40), "S 1001;3600000;3650000;50000;0;1;First1;");
    // This line gets ERR, yet the connection stays open: the 'r 0' below is still answered.
    EXPECT_EQ(c.Ask("S 1001;-1;0;3650000;8;0"), "ERR");
    // The answer to 'r 0' spans several lines, so it is sent and read line by line instead of with
    // Ask; the two lines between the R line and 'L 3' are skipped unchecked.
    c.Send("r 0");
    EXPECT_EQ(c.ReadLine().substr(0, 8), "R 1;101;");
    c.ReadLine();
    c.ReadLine();
    EXPECT_EQ(c.ReadLine(), "L 3");
    // The client list fills in asynchronously, so its rows are read only after WaitClients sees
    // one.
    ASSERT_TRUE(h.WaitClients(1));
    // The row starts with the peer address and port and carries the '(SI)' mark from 'si' and the
    // name from 'n Finish 1'.
    EXPECT_EQ(h.Clients().Lines().at(0).find("127.0.0.1/"), 0u);
    EXPECT_NE(h.Clients().Lines().at(0).find("(SI) Finish 1"), std::string::npos);
    EXPECT_TRUE(h.LogHas("Client connected. Remote: 127.0.0.1/"));
    EXPECT_TRUE(h.LogHas("Received from 127.0.0.1: si  ThreadID : $"));
}

// Rows come newest first: id 2, added last, is row 0. The first boolean of an entry shows as '
// (*)', the second as '(SI)' with no leading space, each followed by the name.
TEST(ClientListModel, RowsNewestFirstWithMarks) {
    ClientList clients;
    clients.Add({1, "10.0.0.5/4000", false, true, "Finish 1", {}});
    clients.Add({2, "10.0.0.6/4001", true, false, "Speaker", {}});
    ClientListModel model(clients);
    // The model shows the list only as of its last Refresh, so Refresh is called again after
    // Remove.
    model.Refresh();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString().toStdString(), "10.0.0.6/4001 (*) Speaker");
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString().toStdString(), "10.0.0.5/4000(SI) Finish 1");
    // IdAtRow follows the same newest-first order, so row 1 holds the first entry added.
    EXPECT_EQ(clients.IdAtRow(1), 1u);
    clients.Remove(2);
    model.Refresh();
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(SessionTest, RaceTwoServer) {
    // The third argument chooses race two, whose info line differs from race one's in
    // StationConversation.
    ServerHarness h(fx_.Dir(), settings_, 2);
    LineClient c(h.Port());
    c.ReadLine();
    EXPECT_EQ(c.Ask("i 0"), "I 2;2026-06-02;Hill;Race two;39600;0;I;");
}

TEST_F(SessionTest, ZeroTimeIsTakenWhenTheStationConnects) {
    ServerHarness h(fx_.Dir(), settings_, 2);
    LineClient c(h.Port());
    c.ReadLine();
    EXPECT_EQ(c.Ask("si"), "OK");
    // The event's start time for day 2 changes after this station connected. Its reply still uses
    // 3960000, the 39600 of race two's info line times 100, so its zero time was fixed at
    // connecting; 4000000 minus 3960000 gives the 40000.
    fx_.Exec("UPDATE Event SET etime='11:30:00' WHERE eday=2");
    const std::string readout = "s 1001;-1;0;4000000;8;2;31;39700;32;39800";
    EXPECT_EQ(c.Ask(readout).substr(0, 29), "S 1001;3960000;4000000;40000;");
    // A station connecting after the change takes the new time: 11:30:00 is 41400 s, and 41400
    // times 100 is the 4140000 in its reply.
    LineClient later(h.Port());
    later.ReadLine();
    EXPECT_EQ(later.Ask("si"), "OK");
    // Another runner's card: the same card again would be answered from the stored result.
    EXPECT_EQ(later.Ask("s 1004;-1;0;4000000;8;2;31;39700;32;39800").substr(0, 24), "S 1004;4140000;12640000;");
}

TEST_F(SessionTest, PushesReachPushClientsOnlyWhenOn) {
    // Each pass builds a fresh harness, with pushing on or off, and runs the same steps.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        settings_.push = on;
        ServerHarness h(fx_.Dir(), settings_);
        LineClient speaker(h.Port()), other(h.Port()), station(h.Port());
        speaker.ReadLine();
        other.ReadLine();
        station.ReadLine();
        // Pushing off is said to the client and, each time one asks, in the log.
        EXPECT_EQ(speaker.Ask("PUSH"), on ? "OK" : "OK push off");
        EXPECT_EQ(speaker.Ask("push"), on ? "OK" : "OK push off");
        // With pushing on, atLeast 0 makes LogCount scan once and expect no line; with it off,
        // both requests above must each have logged a line.
        EXPECT_EQ(h.LogCount("asked for pushes, but pushing is off", on ? 0 : 2), on ? 0 : 2);
        EXPECT_EQ(station.Ask("si"), "OK");
        EXPECT_EQ(station.Ask(kCleanReadout).substr(0, 7), "S 1001;");
        // A manual time is echoed back as T and, with pushing on, becomes the second Z line the
        // speaker gets.
        EXPECT_EQ(station.Ask("t 2;360000"), "T 2;360000");
        if (on) {
            EXPECT_EQ(speaker.ReadLine(), "Z 1;50000;-2;0");
            EXPECT_EQ(speaker.ReadLine(), "Z 2;360000;-1;0");
        } else {
            // With pushing off the speaker hears nothing within 300 ms, even though it asked.
            EXPECT_EQ(speaker.ReadLine(300), "<timeout>");
        }
        // Neither the client that never asked nor the station that caused the changes receives a
        // notification.
        EXPECT_EQ(other.ReadLine(300), "<timeout>");
        EXPECT_EQ(station.ReadLine(100), "<timeout>");
        ASSERT_TRUE(h.WaitClients(3));
        // Rows come newest first, so row 2 is the speaker, which never sent 'n': its row has '
        // (*)' and ends in NA whether pushing is on or off.
        EXPECT_NE(h.Clients().Lines().at(2).find(" (*) NA"), std::string::npos);
    }
}

TEST_F(SessionTest, RequesterThatPushesGetsTheNotificationBeforeTheReply) {
    settings_.push = true;
    ServerHarness h(fx_.Dir(), settings_);
    LineClient both(h.Port()), speaker(h.Port());
    both.ReadLine();
    speaker.ReadLine();
    EXPECT_EQ(speaker.Ask("push"), "OK");
    EXPECT_EQ(both.Ask("push"), "OK");
    // The notification caused by this client's own readout arrives ahead of its S reply, so the
    // two are read one by one.
    both.Send(kCleanReadout);
    EXPECT_EQ(both.ReadLine(), "Z 1;50000;-2;0");
    EXPECT_EQ(both.ReadLine().substr(0, 7), "S 1001;");
    // Ask returns the first line that comes, here the Z push; the F reply follows it.
    EXPECT_EQ(both.Ask("f 2;100"), "Z 2;100;-3;0");
    EXPECT_EQ(both.ReadLine(), "F 2;100");
    // Each change is pushed to this client once only.
    EXPECT_EQ(both.ReadLine(100), "<timeout>");
    EXPECT_EQ(speaker.ReadLine(), "Z 1;50000;-2;0");
    EXPECT_EQ(speaker.ReadLine(), "Z 2;100;-3;0");
    EXPECT_EQ(speaker.ReadLine(100), "<timeout>");
}

TEST_F(SessionTest, SilentConnectionsAreClosedAndFreeTheirSlots) {
    // A limit of 3 and a 400 ms window to introduce itself: two silent clients and one station
    // fill every slot.
    settings_.maxClients = 3;
    settings_.introTimeoutMs = 400;
    ServerHarness h(fx_.Dir(), settings_);
    LineClient silent1(h.Port()), silent2(h.Port()), station(h.Port());
    silent1.ReadLine();
    silent2.ReadLine();
    station.ReadLine();
    // Sending 'n' introduces the station, so it keeps its slot.
    EXPECT_EQ(station.Ask("n Finish 1"), "OK");
    LineClient refused(h.Port());
    // With all three slots taken, the fourth connection is turned away even though two of them
    // have said nothing.
    EXPECT_EQ(refused.ReadLine(), "Sorry, too many clients");
    // The silent ones are closed after the 400 ms window, well inside the 3 s wait, leaving only
    // the station.
    EXPECT_TRUE(silent1.WaitClosed(3000));
    EXPECT_TRUE(silent2.WaitClosed(3000));
    ASSERT_TRUE(h.WaitClients(1));
    EXPECT_TRUE(h.LogHas("did not introduce itself within 400 ms"));
    // Introduced clients stay however long they are idle: a station, a push client, a "si" alone.
    LineClient speaker(h.Port()), other(h.Port());
    EXPECT_EQ(speaker.ReadLine(), kGreeting);
    EXPECT_EQ(other.ReadLine(), kGreeting);
    // Asking for pushes counts as introducing itself even when pushing is off.
    EXPECT_EQ(speaker.Ask("push"), "OK push off");
    EXPECT_EQ(other.Ask("si"), "OK");
    // 700 ms is past the 400 ms window; all three introduced clients must still answer afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(station.Ask("a 0").substr(0, 2), "A ");
    // A timeout rather than '<closed>' shows the speaker's connection is still open.
    EXPECT_EQ(speaker.ReadLine(10), "<timeout>");
    EXPECT_EQ(other.Ask("a 0").substr(0, 2), "A ");
}

// The server's end of the one connection to its port, found among this process's sockets.
int ServerSideSocket(int port) {
    // Scans descriptors 3 to 1023 for an IPv4 socket whose local port is the server's. The
    // listening socket has that port but no peer, so getpeername fails for it; the test's client
    // socket has another local port and is skipped. With one client connected the match is the
    // accepted socket; -1 when there is none.
    for (int fd = 3; fd < 1024; ++fd) {
        sockaddr_in local{}, peer{};
        socklen_t len = sizeof local, plen = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0 || local.sin_family != AF_INET) continue;
        if (ntohs(local.sin_port) != port) continue;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) == 0) return fd;
    }
    return -1;
}

TEST_F(SessionTest, DeadPeersAreFoundByKeepAliveWithinAMinute) {
    ServerHarness h(fx_.Dir(), settings_);
    LineClient c(h.Port());
    EXPECT_EQ(c.ReadLine(), kGreeting);
    const int fd = ServerSideSocket(h.Port());
    ASSERT_GE(fd, 0);
    // Reads an integer socket option from the server's socket, or -1 when getsockopt fails.
    auto option = [fd](int level, int name) {
        int v = -1;
        socklen_t len = sizeof v;
        return ::getsockopt(fd, level, name, &v, &len) == 0 ? v : -1;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    const int idle = option(IPPROTO_TCP, TCP_KEEPIDLE), interval = option(IPPROTO_TCP, TCP_KEEPINTVL),
              count = option(IPPROTO_TCP, TCP_KEEPCNT);
    // After 30 idle seconds probes start; the time until a dead peer is given up must stay within
    // 75 s. For example, interval 15 with count 3 gives 30 + 45 = 75, the most allowed, and at
    // least three probes are required.
    EXPECT_EQ(idle, 30);
    EXPECT_LE(idle + interval * count, 75);
    EXPECT_GE(count, 3);
}

TEST_F(SessionTest, OnlyAllowedAddressesMayConnect) {
    const struct {
        const char* allowed;
        bool in;
    } cases[] = {{"", true}, {"10.1.2.3", false}, {"10.1.2.3, 127.0.0.1", true}, {"127.0.0.0/8", true},
                 {"192.168.0.0/16,::1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allowed);
        settings_.allowedClients = c.allowed;
        ServerHarness h(fx_.Dir(), settings_);
        LineClient client(h.Port());
        if (c.in) {
            EXPECT_EQ(client.ReadLine(), kGreeting);
        } else {
            // A refused client reads no greeting: the connection is simply closed, and it never
            // enters the client list.
            EXPECT_EQ(client.ReadLine(), "<closed>");
            EXPECT_TRUE(h.LogHas("Client refused: 127.0.0.1 is not among the allowed clients"));
            EXPECT_EQ(h.Clients().Size(), 0u);
        }
    }
}

TEST_F(SessionTest, AllowedClientsThatAreNoAddressStopTheStart) {
    // 'station7' is neither an address nor a subnet.
    settings_.allowedClients = "10.0.0.1,station7";
    // The server is built by hand instead of through ServerHarness, whose constructor would record
    // the start error as a test failure; here the error text is the expected result, so the port
    // is set to 0 directly.
    ServerLog log(SystemClock::Instance());
    ClientList clients;
    settings_.port = 0;
    DataServer server({fx_.Dir(), 1, settings_, QHostAddress::LocalHost}, log, clients, SystemClock::Instance());
    std::string error;
    // Start reports failure with a false result and puts the message, naming the entry that is no
    // address, through the pointer.
    EXPECT_FALSE(server.Start(&error));
    EXPECT_EQ(error, "not an address or subnet in the allowed clients: station7");
}

TEST_F(SessionTest, ClientLimitRefusesTheExtraClient) {
    // With a limit of 2 the third connection gets a refusal line and is then closed.
    settings_.maxClients = 2;
    ServerHarness h(fx_.Dir(), settings_);
    LineClient a(h.Port()), b(h.Port());
    EXPECT_EQ(a.ReadLine(), kGreeting);
    EXPECT_EQ(b.ReadLine(), kGreeting);
    LineClient c(h.Port());
    EXPECT_EQ(c.ReadLine(), "Sorry, too many clients");
    EXPECT_TRUE(c.WaitClosed());
    // The log says who was turned away, the limit and where it is set.
    EXPECT_EQ(h.LogCount("Client refused: 127.0.0.1/", 1), 1);
    EXPECT_EQ(h.LogCount("server full, 2 clients connected (the limit is the setting seMaxConnections, serve --max-clients)", 1), 1);
    // The two admitted clients keep working after the refusal.
    EXPECT_EQ(a.Ask("a 0").substr(0, 2), "A ");
    EXPECT_EQ(b.Ask("a 0").substr(0, 2), "A ");
}

TEST_F(SessionTest, QuitEndsTheConnectionAndFreesTheSlot) {
    // With a limit of 1, each round's connection is greeted only if the previous round freed its
    // slot, across all three spellings of quit.
    settings_.maxClients = 1;
    ServerHarness h(fx_.Dir(), settings_);
    for (const char* quit : {"quit", "QUIT", "Quit"}) {
        LineClient c(h.Port());
        ASSERT_EQ(c.ReadLine(), kGreeting) << quit;
        c.Send(quit);
        EXPECT_TRUE(c.WaitClosed()) << quit;
        EXPECT_TRUE(h.WaitClients(0));
        // Besides the client list, waits up to about 3 s for the server's own connection count to
        // reach 0 before the next round connects.
        for (int i = 0; i < 300 && h.Server().ConnectionCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The disconnect line carries how long the client was connected, here under a minute.
    EXPECT_TRUE(h.LogHas("Client disconnecting: 127.0.0.1   Duration: 00:00:"));
}

TEST_F(SessionTest, StopSendsQuitToEveryClient) {
    ServerHarness h(fx_.Dir(), settings_);
    LineClient a(h.Port()), b(h.Port());
    a.ReadLine();
    b.ReadLine();
    ASSERT_TRUE(h.WaitClients(2));
    // Stop sends QUIT to each connected client before closing it; afterwards the port greets no
    // one.
    h.Stop();
    EXPECT_EQ(a.ReadLine(), "QUIT");
    EXPECT_EQ(b.ReadLine(), "QUIT");
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(b.WaitClosed());
    LineClient late;
    // Passes if connecting fails or no greeting arrives within 500 ms.
    EXPECT_FALSE(late.Connect(h.Port()) && late.ReadLine(500) == kGreeting);
}

TEST_F(SessionTest, DisconnectTheClientShownAtARow) {
    ServerHarness h(fx_.Dir(), settings_);
    // Each client waits for the list to grow before the next one connects, so the rows have a
    // fixed order; b, connected second, is row 1 of three.
    LineClient a(h.Port());
    a.ReadLine();
    ASSERT_TRUE(h.WaitClients(1));
    LineClient b(h.Port());
    b.ReadLine();
    ASSERT_TRUE(h.WaitClients(2));
    LineClient c(h.Port());
    c.ReadLine();
    ASSERT_TRUE(h.WaitClients(3));
    EXPECT_EQ(b.Ask("n middle"), "OK");
    EXPECT_NE(h.Clients().Lines().at(1).find(" middle"), std::string::npos);
    bool done = false;
    // done is checked right after Run returns, so the lambda has run by then; DisconnectClient
    // takes the row, which here holds b.
    h.Run([&] { done = h.Server().DisconnectClient(1); });
    EXPECT_TRUE(done);
    // The disconnected client gets QUIT as on Stop, while the other two go on.
    EXPECT_EQ(b.ReadLine(), "QUIT");
    EXPECT_TRUE(b.WaitClosed());
    EXPECT_EQ(a.Ask("a 0").substr(0, 2), "A ");
    EXPECT_EQ(c.Ask("a 0").substr(0, 2), "A ");
    EXPECT_TRUE(h.WaitClients(2));
}

TEST_F(SessionTest, PushClientThatStopsReadingIsDroppedAndTheOthersGoOn) {
    settings_.push = true;
    ServerHarness h(fx_.Dir(), settings_);
    LineClient deaf(h.Port()), speaker(h.Port()), station(h.Port());
    deaf.ReadLine();
    speaker.ReadLine();
    station.ReadLine();
    EXPECT_EQ(deaf.Ask("push"), "OK");
    EXPECT_EQ(speaker.Ask("push"), "OK");
    EXPECT_EQ(station.Ask("si"), "OK");
    // About 12 MB of notifications, far more than the socket buffers and the server's limit hold.
    const std::string big = "Z " + std::string(60000, '9');
    std::atomic<int> heard{0};
    // Counts lines equal to big and stops at the first other line, a closed connection or 5 s of
    // silence.
    std::thread listener([&] {
        while (speaker.ReadLine(5000) == big) ++heard;
    });
    // One at a time, as fast as the reading client takes them.
    for (int i = 0; i < 200; ++i) {
        h.Server().Notify(big);
        for (int wait = 0; heard.load() <= i && wait < 5000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A different line ends the listener's loop so that it can be joined.
    h.Server().Notify("Z 1;50000;-2;0");
    listener.join();
    // The reading client got all 200 despite the one that stopped reading.
    EXPECT_EQ(heard.load(), 200);
    // Only the deaf client is dropped: the speaker and the station remain.
    EXPECT_TRUE(h.WaitClients(2));
    EXPECT_TRUE(h.LogHas("client does not read its replies"));
    EXPECT_EQ(station.Ask("a 0").substr(0, 2), "A ");
}

TEST_F(SessionTest, OverlongLinesCloseTheConnection) {
    ServerHarness h(fx_.Dir(), settings_);
    LineClient a(h.Port());
    a.ReadLine();
    // 70002 characters with a line end exceed the 65536-byte limit.
    a.Send("n " + std::string(70000, 'x'));
    EXPECT_TRUE(a.WaitClosed());
    LineClient b(h.Port());
    b.ReadLine();
    b.SendRaw(std::string(70000, 'y'));  // no line end, ever
    // Without a line end, the buffered bytes alone pass the limit and close the connection too.
    EXPECT_TRUE(b.WaitClosed());
    EXPECT_TRUE(h.LogHas("request line longer than 65536 bytes"));
    // New clients are still served afterwards.
    LineClient c(h.Port());
    c.ReadLine();
    EXPECT_EQ(c.Ask("a 0").substr(0, 2), "A ");
}

TEST_F(SessionTest, MalformedLinesNeverEndTheWorker) {
    ServerHarness h(fx_.Dir(), settings_);
    LineClient a(h.Port());
    a.ReadLine();
    // Each malformed line must get some answer; ReadLine returns '<closed>' if the server closed
    // the connection instead.
    for (const std::string& bad : {std::string("\x01\xff\xfe"), std::string(";;;;"), std::string("s ;;;;;;;;"),
                                   std::string("c ") + std::string(400, ';'), std::string("\b\b\b")}) {
        a.Send(bad);
        EXPECT_NE(a.ReadLine(), "<closed>");
    }
    EXPECT_EQ(a.Ask("a 0").substr(0, 2), "A ");
}

TEST_F(SessionTest, UnexpectedFailureAnswersErrLogsAndCloses) {
    ServerHarness h(fx_.Dir(), settings_);
    LineClient a(h.Port());
    a.ReadLine();
    a.Ask("si");
    // Card type 300 makes the readout fail with a ReadoutError. Unlike the ERR in
    // StationConversation, this one is followed by a log line naming the exception and by closing
    // the connection.
    EXPECT_EQ(a.Ask("s 1001;-1;0;3650000;300;0"), "ERR");
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(h.LogHas("Client exception occured: orv::ReadoutError: card type out of range: 300"));
}

TEST_F(SessionTest, TwoStationsReadAtOnce) {
    ServerHarness h(fx_.Dir(), settings_);
    std::atomic<int> ok{0};
    // Each station sends 40 readouts and counts replies starting with 'S <card>;', so two stations
    // in parallel must reach 80.
    auto station = [&](const char* card) {
        LineClient c(h.Port());
        c.ReadLine();
        c.Ask("si");
        for (int i = 0; i < 40; ++i) {
            std::string r = c.Ask(std::string("s ") + card + ";-1;0;3650000;8;3;31;36100;32;36200;33;36300");
            if (r.rfind(std::string("S ") + card + ";", 0) == 0) ++ok;
        }
    };
    std::thread t1(station, "1001"), t2(station, "1004");
    t1.join();
    t2.join();
    EXPECT_EQ(ok.load(), 80);
    // Any logged exception counts as a failure, even when all replies came back right.
    for (const auto& l : h.Log().Lines())
        if (l.find("exception") != std::string::npos) ADD_FAILURE() << l;
    EXPECT_EQ(fx_.QueryInt("SELECT status FROM Result WHERE eday=1 AND number=4"), 0);
}

// Descriptors of this process open on the event database (results.abs, not its -wal or -shm).
int DescriptorsOnResults() {
    // Counts entries of /proc/self/fd whose link target ends in 'results.abs', 11 characters,
    // which the -wal and -shm files do not. If the directory cannot be read the count is 0, and a
    // link that cannot be read gives an empty target, which is not counted.
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code lec;
        const std::string target = std::filesystem::read_symlink(e.path(), lec).string();
        if (target.size() >= 11 && target.compare(target.size() - 11, 11, "results.abs") == 0) ++n;
    }
    return n;
}

// Waits (generously) until at most n such descriptors are open; the count then.
int WaitDescriptorsAtMost(int n) {
    // Polls up to 500 times, 10 ms apart, about 5 s, and returns the count then, even if it is
    // still above n.
    int now = DescriptorsOnResults();
    for (int i = 0; i < 500 && now > n; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = DescriptorsOnResults();
    }
    return now;
}

// Every connection has its own database connection. While another connection of the process
// holds a lock on the file, SQLite keeps a closed connection's descriptor and hands it to the
// next one that opens the file (closing it would drop the process's locks): so after a crowd
// of clients up to that many descriptors stay, and later crowds reuse them instead of adding.
TEST_F(SessionTest, ConnectionChurnReusesDatabaseDescriptors) {
    constexpr int kCrowd = 8;
    // One slot above the crowd, so none of the eight is refused.
    settings_.maxClients = kCrowd + 1;
    ServerHarness h(fx_.Dir(), settings_);
    {
        // One client first, so what the server opens by itself on its first readout (the change watch) is counted.
        LineClient warm(h.Port());
        warm.ReadLine();
        EXPECT_EQ(warm.Ask("si"), "OK");
        EXPECT_EQ(warm.Ask(kCleanReadout).substr(0, 7), "S 1001;");
        warm.Send("quit");
        EXPECT_TRUE(h.WaitClients(0, 10000));
    }
    // The count with no client connected after the warm-up is the base every later bound adds to.
    const int idle = DescriptorsOnResults();
    auto crowd = [&] {
        std::vector<std::unique_ptr<LineClient>> cs;
        for (int i = 0; i < kCrowd; ++i) {
            cs.push_back(std::make_unique<LineClient>(h.Port()));
            cs.back()->ReadLine();
            EXPECT_EQ(cs.back()->Ask("si"), "OK");
            EXPECT_EQ(cs.back()->Ask(kCleanReadout).substr(0, 7), "S 1001;");
        }
        for (auto& c : cs) c->Send("quit");
        EXPECT_TRUE(h.WaitClients(0, 10000));
    };
    crowd();
    // After a crowd of 8, at most 8 descriptors beyond the base may stay open.
    const int afterFirst = WaitDescriptorsAtMost(idle + kCrowd);
    EXPECT_LE(afterFirst, idle + kCrowd);
    for (int round = 2; round <= 4; ++round) {
        crowd();
        // Later crowds of the same size must not raise the count above what the first crowd left,
        // so the kept descriptors are reused.
        EXPECT_LE(WaitDescriptorsAtMost(afterFirst), afterFirst) << "round " << round;
    }
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
    // A Qt application object exists for the whole run, before any test builds the server's Qt
    // objects.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
