// The connection socket on a socket pair: line framing across chunks, overlong lines, the end
// of the stream, wake-ups by other threads, and output the peer does not take.
#include "orvalis/server/qt/line_socket.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orv {
namespace {

using Status = LineSocket::Status;

// A LineSocket on one end of a socket pair; the test writes and reads the other end.
class Pair {
public:
    explicit Pair(size_t maxLine = 64, size_t maxPending = 1024) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
        peer_ = fds[1];
        socket = std::make_unique<LineSocket>(fds[0], maxLine, maxPending);
    }
    ~Pair() {
        if (peer_ >= 0) ::close(peer_);
    }
    void Write(const std::string& bytes) const {
        ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // What the peer received within the time; at most `want` bytes, and no more waiting once
    // some came when want is 0.
    std::string Read(int timeoutMs = 1000, size_t want = 0) const {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{peer_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[65536];
            const ssize_t n = ::recv(peer_, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
            if (want == 0 || got.size() >= want) break;
        }
        return got;
    }
    void ClosePeer() {
        ::close(peer_);
        peer_ = -1;
    }
    void ShrinkBuffers() const {
        const int small = 4096;
        ::setsockopt(peer_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        ::setsockopt(socket->Descriptor(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }
    // Every complete line the socket has after waiting for the written bytes.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        while (std::optional<std::string> l = socket->NextLine()) out.push_back(*l);
        return out;
    }

    std::unique_ptr<LineSocket> socket;

private:
    int peer_ = -1;
};

TEST(LineSocket, FramesLinesAcrossChunks) {
    const struct {
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        bool overlong;
    } cases[] = {
        {{"a 0\r\n"}, {"a 0"}, false},
        {{"a 0\n", "si\r\n"}, {"a 0", "si"}, false},
        {{"a", " 0\r", "\n"}, {"a 0"}, false},                  // CR and LF in different chunks
        {{"x\r\n\r\ny\n"}, {"x", "", "y"}, false},               // an empty line is a line
        {{"abcdef", "\nx\ny\n"}, {"abcdef", "x", "y"}, false},     // short lines after a long wait
        {{"tail without end"}, {}, false},                       // waits for its LF
        {{"ok\n", std::string(65, 'x') + "\n"}, {"ok"}, true},   // lines before the long one still count
        {{std::string(65, 'y')}, {}, true},                      // too long before its LF even came
        {{std::string(64, 'z') + "\r", "\n"}, {std::string(64, 'z')}, false},  // at the limit: CR not counted
        {{std::string(65, 'z') + "\r\n"}, {}, true},
    };
    for (const auto& c : cases) {
        Pair p;
        std::vector<std::string> got;
        for (const std::string& chunk : c.chunks) {
            p.Write(chunk);
            EXPECT_EQ(p.socket->Wait(1000), Status::Ready);
            for (std::string& l : p.Lines()) got.push_back(std::move(l));
        }
        EXPECT_EQ(got, c.lines) << c.chunks.front().substr(0, 20);
        EXPECT_EQ(p.socket->Overlong(), c.overlong) << c.chunks.front().substr(0, 20);
    }
}

TEST(LineSocket, ManyLinesInOneReadComeOutInOrder) {
    Pair p(64, 1 << 20);
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    std::thread writer([&] { p.Write(bytes); });
    std::vector<std::string> got;
    while (got.size() < 20000 && p.socket->Wait(2000) == Status::Ready)
        for (std::string& l : p.Lines()) got.push_back(std::move(l));
    writer.join();
    ASSERT_EQ(got.size(), 20000u);
    EXPECT_EQ(got.front(), "line 0");
    EXPECT_EQ(got[4321], "line 4321");
    EXPECT_EQ(got.back(), "line 19999");
}

TEST(LineSocket, PeerCloseKeepsTheLinesBeforeIt) {
    Pair p;
    p.Write("a 0\r\npartial");
    p.ClosePeer();
    Status s = p.socket->Wait(1000);
    if (s == Status::Ready) s = p.socket->Wait(1000);
    EXPECT_EQ(s, Status::Closed);
    EXPECT_EQ(p.Lines(), std::vector<std::string>{"a 0"});
    EXPECT_EQ(p.socket->Wait(0), Status::Closed);
}

TEST(LineSocket, TimesOutWhenNothingComes) {
    Pair p;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(p.socket->Wait(50), Status::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(45));
    EXPECT_EQ(p.socket->Wait(0), Status::Timeout);
}

TEST(LineSocket, OtherThreadsWakeTheWaitWithPostsAndStop) {
    Pair p;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        p.socket->Post("Z 1");
        p.socket->Post("Z 2");
    });
    EXPECT_EQ(p.socket->Wait(5000), Status::Ready);
    poster.join();
    std::vector<std::string> posted = p.socket->TakePosted();
    if (posted.size() < 2) {  // the second post may come after the first woke the wait
        EXPECT_EQ(p.socket->Wait(1000), Status::Ready);
        for (std::string& l : p.socket->TakePosted()) posted.push_back(std::move(l));
    }
    EXPECT_EQ(posted, (std::vector<std::string>{"Z 1", "Z 2"}));
    EXPECT_FALSE(p.socket->StopRequested());

    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        p.socket->RequestStop();
    });
    EXPECT_EQ(p.socket->Wait(5000), Status::Ready);
    stopper.join();
    EXPECT_TRUE(p.socket->StopRequested());
    EXPECT_TRUE(p.socket->TakePosted().empty());
}

TEST(LineSocket, QueuedLinesLeaveInOrderWithCrLf) {
    Pair p;
    EXPECT_TRUE(p.socket->Queue("Z 7;1"));
    EXPECT_TRUE(p.socket->Queue("S 1001;ok"));
    p.socket->SendQueued();
    EXPECT_EQ(p.Read(), "Z 7;1\r\nS 1001;ok\r\n");
    EXPECT_TRUE(p.socket->Flush(0));
}

TEST(LineSocket, OutputThePeerDoesNotTakeIsBounded) {
    Pair p(64, 64 * 1024);
    p.ShrinkBuffers();
    const std::string line(1000, 'r');
    int queued = 0;
    bool within = true;
    while (within && queued < 10000) {
        within = p.socket->Queue(line);
        p.socket->SendQueued();
        ++queued;
    }
    EXPECT_FALSE(within) << "the limit never stopped the queue";
    EXPECT_LT(queued, 1000);
    // What waits goes out once the peer reads, in whole lines.
    EXPECT_FALSE(p.socket->Flush(20));
    const size_t all = static_cast<size_t>(queued) * (line.size() + 2);
    std::string got;
    std::thread reader([&] { got = p.Read(5000, all); });
    EXPECT_TRUE(p.socket->Flush(5000));
    reader.join();
    EXPECT_EQ(got.size(), all);
    EXPECT_EQ(got.substr(got.size() - 4), "rr\r\n");
}

TEST(LineSocket, SendingToAClosedPeerFails) {
    Pair p;
    p.ClosePeer();
    EXPECT_TRUE(p.socket->Queue("S 1"));
    p.socket->SendQueued();
    EXPECT_EQ(p.socket->Wait(1000), Status::Failed);
    EXPECT_FALSE(p.socket->Error().empty());
}

}  // namespace
}  // namespace orv
