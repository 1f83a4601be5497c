// The result stream's hand-out over real loopback connections, in one thread: more readers
// than one slice, events queued while a round is under way, readers that come during a round
// or come back with the last id they saw, and a reader that stops reading.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/qt_spin.h"
#include "orvalis/web/qt/stream_fanout.h"

namespace orv {
namespace {

// The reading end of one stream: a plain socket read without blocking, its event ids in the
// order they came.
class Reader {
public:
    Reader(quint16 port, bool smallBuffer = false) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        if (smallBuffer) {
            const int size = 4096;
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Reader() { close(fd_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Ok() const { return ok_; }
    // Reads what has come; false once the server closed or reset the connection.
    bool Read() {
        char buf[65536];
        while (true) {
            const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                text_.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
            break;
        }
        for (size_t at; (at = text_.find("\n\n")) != std::string::npos; text_.erase(0, at + 2)) {
            const std::string message = text_.substr(0, at);
            if (message.rfind("id: ", 0) == 0) ids_.push_back(std::stoull(message.substr(4)));
        }
        return true;
    }
    const std::vector<uint64_t>& Ids() const { return ids_; }

private:
    int fd_;
    bool ok_ = false;
    std::string text_;
    std::vector<uint64_t> ids_;
};

std::vector<uint64_t> Range(uint64_t first, uint64_t last) {
    std::vector<uint64_t> out;
    for (uint64_t id = first; id <= last; ++id) out.push_back(id);
    return out;
}

class StreamFanoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }

    // Connects a reader; its server side is given to the fan-out with Open.
    QTcpSocket* Accept(bool smallBuffer = false) {
        readers_.push_back(std::make_unique<Reader>(server_.serverPort(), smallBuffer));
        EXPECT_TRUE(readers_.back()->Ok());
        EXPECT_TRUE(test::Spin([&] { return server_.hasPendingConnections(); }));
        QTcpSocket* socket = server_.nextPendingConnection();
        sockets_.emplace_back(socket);
        return socket;
    }
    Reader& Connect(std::optional<int64_t> seen = std::nullopt, bool smallBuffer = false) {
        fanout_.Open(Accept(smallBuffer), seen);
        return *readers_.back();
    }
    void AddEvents(int count, size_t dataBytes = 40) {
        for (int i = 0; i < count; ++i) fanout_.Add("result", "{\"pad\":\"" + std::string(dataBytes, 'x') + "\"}");
    }
    // Runs the event loop, reading every reader, until each holds `last` (or the time is up).
    bool AllReach(uint64_t last, const std::vector<Reader*>& readers) {
        return test::Spin([&] {
            bool all = true;
            for (Reader* r : readers) {
                r->Read();
                all = all && !r->Ids().empty() && r->Ids().back() >= last;
            }
            return all;
        }, 20000);
    }

    QTcpServer server_;
    StreamFanout fanout_{64 * 1024};
    std::vector<std::unique_ptr<Reader>> readers_;
    std::vector<QPointer<QTcpSocket>> sockets_;
};

TEST_F(StreamFanoutTest, EveryReaderGetsEachEventOnceInOrderAcrossSlices) {
    const size_t crowd = 2 * kStreamSliceReaders + 5;
    std::vector<Reader*> early;
    for (size_t i = 0; i < crowd; ++i) early.push_back(&Connect());
    QTcpSocket* lateSocket = Accept();
    Reader& late = *readers_.back();

    AddEvents(30);
    fanout_.Send();  // the first slice is written now, the others in turns of the event loop
    // Queued while the round is under way: they go in the next round.
    AddEvents(20);
    fanout_.Send();
    // Comes during the round: starts with the events not yet handed out.
    fanout_.Open(lateSocket, std::nullopt);
    AddEvents(10);
    fanout_.Send();

    std::vector<Reader*> all = early;
    all.push_back(&late);
    ASSERT_TRUE(AllReach(60, all));
    for (Reader* r : early) ASSERT_EQ(r->Ids(), Range(1, 60));
    EXPECT_EQ(late.Ids(), Range(31, 60));
}

TEST_F(StreamFanoutTest, ReaderComingBackGetsTheKeptEventsAfterItsLastId) {
    Reader& first = Connect();
    AddEvents(static_cast<int>(kStreamReplayEvents) + 50);
    fanout_.Send();
    const uint64_t last = fanout_.LastId();
    ASSERT_TRUE(AllReach(last, {&first}));

    struct Case {
        std::optional<int64_t> seen;
        uint64_t firstId;  // 0: none before the next event
    };
    const Case cases[] = {
        {static_cast<int64_t>(last) - 5, last - 4},    // missed a few
        {0, last - kStreamReplayEvents + 1},           // missed more than is kept: what is kept
        {std::nullopt, 0},                             // a new reader: the next event on
        {static_cast<int64_t>(last) + 7, 0},           // an id from before a restart: nothing old
    };
    std::vector<Reader*> back;
    for (const Case& c : cases) back.push_back(&Connect(c.seen));
    AddEvents(1);
    fanout_.Send();
    ASSERT_TRUE(AllReach(last + 1, back));
    for (size_t i = 0; i < back.size(); ++i) {
        const uint64_t from = cases[i].firstId == 0 ? last + 1 : cases[i].firstId;
        EXPECT_EQ(back[i]->Ids(), Range(from, last + 1)) << "case " << i;
    }
}

TEST_F(StreamFanoutTest, ReaderThatStopsReadingIsDroppedWithoutHoldingUpTheOthers) {
    Reader& reading = Connect();
    // Never read; the system's buffers for it kept small (on loopback they grow to megabytes).
    QTcpSocket* stalledSocket = Accept(true);
    const int small = 16 * 1024;
    setsockopt(static_cast<int>(stalledSocket->socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    fanout_.Open(stalledSocket, std::nullopt);
    QPointer<QTcpSocket> stalled = stalledSocket;
    // Far more than the socket buffers and the bound hold; handed out in many rounds.
    for (int round = 0; round < 400; ++round) {
        AddEvents(5, 1000);
        fanout_.Send();
        test::Spin([&] { return !reading.Read() || reading.Ids().size() >= static_cast<size_t>(5 * (round + 1)); }, 2000);
    }
    ASSERT_TRUE(AllReach(fanout_.LastId(), {&reading}));
    EXPECT_EQ(reading.Ids(), Range(1, fanout_.LastId()));
    EXPECT_TRUE(stalled.isNull() || stalled->state() != QAbstractSocket::ConnectedState) << (stalled ? stalled->bytesToWrite() : -1);
}

}  // namespace
}  // namespace orv
