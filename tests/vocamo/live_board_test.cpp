// The class board against the real data server on loopback: the speaker loads a class,
// a station reads a card, the push connection brings the "Z" line, and the runner moves
// from the running board to the results with the right place.
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "event_fixture.h"
#include "line_client.h"
#include "../support/server_thread.h"
#include "orvalis/server/qt/data_server.h"
#include "vocamo/client/push_messages.h"
#include "vocamo/client/speaker_connection.h"
#include "vocamo/client/tcp_line_transport.h"
#include "vocamo/cli/vocamo_cli.h"
#include "vocamo/model/class_board.h"
#include "vocamo/model/speaker_time.h"

namespace orv {
namespace {

// The data server on its own thread with an event loop, as in the server window.
class LiveServer : public test::ServerThread {
public:
    explicit LiveServer(const std::string& dir) : ServerThread(dir, test::LoopbackSettings(0, ServerSettings{}.maxClients, true)) {
        if (!StartError().empty()) ADD_FAILURE() << StartError();
    }
    std::string Port() const { return std::to_string(ServerThread::Port()); }
};

TEST(LiveBoard, ReadoutPushedMovesTheRunnerToTheResults) {
    test::ServerEventFixture fx;
    LiveServer server(fx.Dir());
    FixedClock clock(LocalDateTime{2026, 6, 14, 10, 5, 0, 0});
    TcpLineTransport requests;
    TdmYhendus2006 conn(requests, clock);
    ASSERT_TRUE(conn.ConnectToServer("127.0.0.1", server.Port()));
    tVoistlus event;
    ASSERT_TRUE(conn.LoadEventInfo(event));
    EXPECT_EQ(event.zeroTime, 3600000);
    const auto classes = conn.LoadClassList();
    ASSERT_FALSE(classes.empty());

    TcpLineTransport push;
    ASSERT_TRUE(push.Open("127.0.0.1", server.Port()));
    std::string line;
    ASSERT_EQ(push.ReadLine(line, 3000), BlockingLineTransport::Read::Line);
    ASSERT_TRUE(ReadPushLine(line).answerPush);
    push.SendLine("push");
    ASSERT_EQ(push.ReadLine(line, 3000), BlockingLineTransport::Read::Line);
    EXPECT_EQ(line, "OK");

    std::vector<tIndivTulemus> entries;
    ASSERT_TRUE(conn.LoadClassResults(event.day, "H21", event.fractionDigits, event.zeroTime, entries));
    ClassBoard board("H21", {event.day, event.fractionDigits, event.zeroTime}, {});
    board.Load(entries, {});
    board.BuildStartList();
    const TimeValue now = ServerNow(clock, conn.ClockOffset());
    board.Refresh(now);
    auto onBoard = [&](int number) {
        for (const auto& r : board.Rows())
            if (r.number == number && r.mark.empty()) return true;
        return false;
    };
    ASSERT_TRUE(onBoard(1));

    test::LineClient station(std::stoi(server.Port()));
    station.ReadLine();
    EXPECT_EQ(station.Ask("si"), "OK");
    EXPECT_EQ(station.Ask("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300").substr(0, 7), "S 1001;");

    ASSERT_EQ(push.ReadLine(line, 3000), BlockingLineTransport::Read::Line);
    const PushLineReading pushed = ReadPushLine(line);
    ASSERT_TRUE(pushed.message) << line;
    EXPECT_EQ(pushed.message->kind, -2);
    ASSERT_TRUE(board.ApplyPush(pushed.message->kind, pushed.message->number, pushed.message->time,
                                pushed.message->status, now));
    EXPECT_FALSE(onBoard(1));
    ASSERT_FALSE(board.Results().empty());
    EXPECT_EQ(board.Results().front().substr(0, 4), "  1.");
    EXPECT_NE(board.Results().front().find("00:08:20"), std::string::npos);

    // A reload from the server agrees with what the push showed.
    ASSERT_TRUE(conn.LoadClassResults(event.day, "H21", event.fractionDigits, event.zeroTime, entries));
    board.Load(entries, {});
    board.Refresh(now);
    EXPECT_NE(board.Results().front().find("00:08:20"), std::string::npos);
    EXPECT_FALSE(onBoard(1));

    // Split times of the winner come from "d"; the course's leg lengths from "r".
    conn.LoadSplitTimes(event.day, board.MutableEntries(), event.zeroTime);
    EXPECT_GT(board.Chart(ChartMode::Running).size(), 0u);
    CourseLegs legs;
    EXPECT_TRUE(conn.LoadCourseLegs(event.day, classes.front().courseId, legs));
    conn.Disconnect();
}

// A name stored with a line break and a ";" (an older database may hold one): the station's
// reply stays one line, the next card is answered, and the speaker's board of the class loads.
TEST(LiveBoard, StoredLineBreakInANameLocksNobodyOut) {
    test::ServerEventFixture fx;
    fx.Exec("UPDATE Runner SET lastname='C'||char(13)||char(10)||'D;E' WHERE number=1");
    LiveServer server(fx.Dir());
    test::LineClient station(std::stoi(server.Port()));
    station.ReadLine();
    EXPECT_EQ(station.Ask("si"), "OK");
    EXPECT_EQ(station.Ask("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300"),
              "S 1001;3600000;3650000;50000;0;1;First1;C  D,E;H21;Club;False;3;31;3610000;1;32;3620000;1;33;3630000;1;"
              "100;200;300;400;");
    EXPECT_EQ(station.ReadLine(300), "<timeout>");  // nothing of the name left over as another line
    EXPECT_EQ(station.Ask("s 1003;-1;0;3660000;8;0").substr(0, 7), "S 1003;");

    std::ostringstream out, err;
    EXPECT_EQ(RunBoard({"--server", "127.0.0.1:" + server.Port(), "--class", "H21"}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("First1 C  D,E"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
