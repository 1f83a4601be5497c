// The server log: stamps, newest first, the kept number of lines, texts made safe to show,
// and the capped log file.
#include "orvalis/server/server_log.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "orvalis/server/log_file.h"
#include "orvalis/server/log_queue.h"

#include "orvalis/server/log_text.h"
#include "../../support/file_text.h"

namespace orv {
namespace {

TEST(ServerLog, StampBlankAndTextNewestFirst) {
    FixedClock clock(LocalDateTime{2026, 6, 1, 15, 57, 36, 0});
    ServerLog log(clock, 2);
    std::vector<std::string> sunk;
    log.SetSink([&](const std::string& l) { sunk.push_back(l); });
    log.LogLine("Client connected.");
    log.LogRaw(">15:57:36:00");
    log.LogLine("third");
    EXPECT_EQ(sunk.at(0), "2026-06-01 15:57:36 Client connected.");
    EXPECT_EQ(sunk.at(1), ">15:57:36:00");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"2026-06-01 15:57:36 third", ">15:57:36:00"}));
}

// An output that takes nothing until it is let go, as a pipe nobody reads.
class HeldOutput {
public:
    bool Write(const std::string& line, const std::atomic<bool>& stopping) {
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        while (held_) {
            if (stopping) return false;
            changed_.wait_for(lock, std::chrono::milliseconds(20));
        }
        lines_.push_back(line);
        changed_.notify_all();
        return true;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Waits (generously) until the writer is inside Write.
    void WaitEntered() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return entered_ > 0; });
    }
    // Waits (generously) until n lines were written; the lines written.
    std::vector<std::string> WaitFor(size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return lines_.size() >= n; });
        return lines_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = true;
    int entered_ = 0;
    std::vector<std::string> lines_;
};

TEST(LogQueue, StuckOutputDropsAndCountsInsteadOfWaiting) {
    HeldOutput output;
    LogQueue queue([&](const std::string& l, const std::atomic<bool>& s) { return output.Write(l, s); }, 3);
    // The writer takes the first line and hangs on it; three more fill the queue; the rest are
    // dropped. None of these calls waits for the output.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 10; ++i) {
        queue.Push("line " + std::to_string(i));
        if (i == 1) output.WaitEntered();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(queue.Dropped(), 6u);
    output.Release();
    const std::vector<std::string> lines = output.WaitFor(5);
    EXPECT_EQ(lines, (std::vector<std::string>{"line 1", DroppedLinesNote(6), "line 2", "line 3", "line 4"}));
    EXPECT_EQ(DroppedLinesNote(6), "6 log lines dropped: the log output did not take them in time");
}

TEST(LogQueue, StopEndsEvenWhenTheOutputStaysStuck) {
    HeldOutput output;
    LogQueue queue([&](const std::string& l, const std::atomic<bool>& s) { return output.Write(l, s); });
    for (int i = 0; i < 5; ++i) queue.Push("line");
    queue.Stop();  // returns: the held line and the queued ones are given up and counted
    EXPECT_EQ(queue.Dropped(), 5u);
    queue.Push("after the stop");
    EXPECT_EQ(queue.Dropped(), 6u);
}

// A pipe nobody reads: the writer gives up soon after the stop instead of hanging.
TEST(LogQueue, LineToAFullPipeGivesUpAfterTheStop) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::atomic<bool> stopping{false};
    const std::string line(1000, 'x');
    int written = 0;
    while (written < 1000) {  // 1 MB: more than any pipe holds
        pollfd p{fds[1], POLLOUT, 0};
        if (poll(&p, 1, 0) <= 0) break;
        ASSERT_TRUE(WriteLineToFd(fds[1], line, stopping));
        ++written;
    }
    ASSERT_LT(written, 1000);
    stopping = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WriteLineToFd(fds[1], std::string(5000, 'y'), stopping));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    close(fds[0]);
    close(fds[1]);
}

TEST(LogSafeText, ControlCharactersAndStrayBytesAreShownEscaped) {
    const struct {
        std::string in, shown;
    } cases[] = {
        {"Received from 10.0.0.5: s 1001;-1", "Received from 10.0.0.5: s 1001;-1"},
        {"J\xC3\xB5geva \xE2\x82\xAC", "J\xC3\xB5geva \xE2\x82\xAC"},
        {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
        {"a\rb\nc\td", "a\\rb\\nc\\td"},
        {std::string("n\0x", 3), "n\\x00x"},
        {"\x7F \xC2\x9B", "\\x7F \\u009B"},
        {"\xC3\x28 \xFF \xC0\x80 \xE2\x82", "\\xC3( \\xFF \\xC0\\x80 \\xE2\\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogSafeText(c.in), c.shown) << c.in;
}

TEST(LogSafeText, LongTextIsCutWithAMark) {
    EXPECT_EQ(LogSafeText(std::string(2000, 'x')), std::string(2000, 'x'));
    EXPECT_EQ(LogSafeText(std::string(70000, 'y')), std::string(2000, 'y') + " \xE2\x80\xA6(cut, 70000 bytes)");
    // Never cuts a character or an escape in half.
    EXPECT_EQ(LogSafeText("ab\xC3\xB5", 3), "ab \xE2\x80\xA6(cut, 4 bytes)");
    EXPECT_EQ(LogSafeText("ab\x01", 4), "ab \xE2\x80\xA6(cut, 3 bytes)");
}

TEST(ServerLog, ReceivedBytesCannotReachTheTerminalRaw) {
    FixedClock clock(LocalDateTime{2026, 6, 1, 15, 57, 36, 0});
    ServerLog log(clock);
    log.LogLine("Received from 10.0.0.5: n \x1B[31mred\r" + std::string(100000, 'z'));
    const std::string line = log.Lines().at(0);
    EXPECT_EQ(line.find('\x1B'), std::string::npos);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_LT(line.size(), 2100u);
    EXPECT_EQ(line.rfind("2026-06-01 15:57:36 Received from 10.0.0.5: n \\x1B[31mred\\rzzz", 0), 0u);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

using test::FileText;

TEST(RotatingLogFile, KeepsTheFileUnderItsCapAndOneOlderFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("orv_log_file_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "server.log").string();
    {
        RotatingLogFile f(path, 100);
        for (int i = 0; i < 25; ++i) f.Write("line " + std::to_string(i) + std::string(10, '.'));
    }
    const std::string now = FileText(path), older = FileText(path + ".1");
    EXPECT_LE(now.size(), 100u);
    EXPECT_LE(older.size(), 100u);
    // No line is lost between the two files.
    EXPECT_EQ(older.substr(older.size() - 18), "line 19..........\n");
    EXPECT_EQ(now.substr(0, 18), "line 20..........\n");
    EXPECT_EQ(now.substr(now.size() - 18), "line 24..........\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    // Reopened, the size already in the file counts.
    {
        RotatingLogFile f(path, 100);
        f.Write(std::string(90, 'z'));
    }
    EXPECT_EQ(FileText(path), std::string(90, 'z') + "\n");
    EXPECT_THROW(RotatingLogFile((dir / "missing" / "x.log").string(), 100), LogFileError);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv
