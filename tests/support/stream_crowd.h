// Many readers of the web service's result stream on one thread: each opens /api/stream on its
// own loopback connection, and one poll loop reads them all, checking that every reader gets
// each event id once and in order. Some readers may be set never to read (stalled clients).
// For the load test and the live benchmarks.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orv::test {

class StreamCrowd {
public:
    using Steady = std::chrono::steady_clock;
    // Called on the crowd's thread for every event a reader gets: reader, id, runner number.
    using OnEvent = std::function<void(size_t reader, uint64_t id, int number, Steady::time_point at)>;

    StreamCrowd(int port, int readers, int stalled, OnEvent onEvent = {}) : onEvent_(std::move(onEvent)) {
        for (int i = 0; i < readers + stalled; ++i) {
            Reader r;
            r.stalled = i >= readers;
            r.fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (r.stalled) {
                const int small = 4096;
                setsockopt(r.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            }
            const std::string request = "GET /api/stream HTTP/1.1\r\nHost: x\r\n\r\n";
            if (r.fd < 0 || connect(r.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
                send(r.fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
                r.failed = true;
            }
            readers_.push_back(std::move(r));
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~StreamCrowd() {
        stop_ = true;
        thread_.join();
        for (Reader& r : readers_)
            if (r.fd >= 0) close(r.fd);
    }
    StreamCrowd(const StreamCrowd&) = delete;
    StreamCrowd& operator=(const StreamCrowd&) = delete;

    // Waits until every reading reader has its stream open ("retry:" seen).
    bool WaitOpen(int timeoutMs) {
        return WaitUntil(timeoutMs, [this] {
            for (const Reader& r : readers_)
                if (!r.stalled && !r.open) return false;
            return true;
        });
    }
    // Waits until every reading reader got the event `id` (or failed).
    bool WaitAll(uint64_t id, int timeoutMs) {
        return WaitUntil(timeoutMs, [&] {
            for (const Reader& r : readers_)
                if (!r.stalled && !r.failed && r.last < id) return false;
            return true;
        });
    }
    // Waits until every reading reader holds the same last id and nothing new came for quietMs;
    // that id, or 0 at the deadline.
    uint64_t WaitSettled(int quietMs, int timeoutMs) {
        const auto end = Steady::now() + std::chrono::milliseconds(timeoutMs);
        uint64_t seen = 0;
        auto since = Steady::now();
        while (Steady::now() < end) {
            uint64_t common = 0;
            bool same = true;
            {
                std::lock_guard lock(mutex_);
                for (const Reader& r : readers_) {
                    if (r.stalled || r.failed) continue;
                    if (common == 0) common = r.last;
                    same = same && r.last == common;
                }
            }
            if (!same || common != seen) {
                seen = same ? common : 0;
                since = Steady::now();
            } else if (Steady::now() - since >= std::chrono::milliseconds(quietMs)) {
                return seen;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    struct Figures {
        int reading = 0, failed = 0;  // readers reading, readers whose connection failed or closed
        int outOfOrder = 0;           // readers that got an id twice, out of order or with a gap
        uint64_t events = 0;          // events received by all readers
        uint64_t lowestLast = 0;      // the last id of the reader furthest behind
    };
    Figures Report() {
        std::lock_guard lock(mutex_);
        Figures f;
        f.lowestLast = UINT64_MAX;
        for (const Reader& r : readers_) {
            if (r.stalled) continue;
            ++f.reading;
            if (r.failed) ++f.failed;
            if (r.disorder) ++f.outOfOrder;
            f.events += r.count;
            f.lowestLast = std::min(f.lowestLast, r.last);
        }
        if (f.reading == 0) f.lowestLast = 0;
        return f;
    }

private:
    struct Reader {
        int fd = -1;
        bool stalled = false, failed = false, open = false, disorder = false;
        std::string buffer;
        bool headDone = false;
        uint64_t last = 0, count = 0;
    };

    template <typename Pred>
    bool WaitUntil(int timeoutMs, Pred done) {
        const auto end = Steady::now() + std::chrono::milliseconds(timeoutMs);
        while (Steady::now() < end) {
            {
                std::lock_guard lock(mutex_);
                if (done()) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::lock_guard lock(mutex_);
        return done();
    }

    void Run() {
        std::vector<pollfd> fds;
        std::vector<size_t> which;
        for (size_t i = 0; i < readers_.size(); ++i)
            if (!readers_[i].stalled && !readers_[i].failed) {
                fds.push_back({readers_[i].fd, POLLIN, 0});
                which.push_back(i);
            }
        char buf[65536];
        while (!stop_) {
            if (poll(fds.data(), fds.size(), 50) <= 0) continue;
            const auto at = Steady::now();
            std::lock_guard lock(mutex_);
            for (size_t k = 0; k < fds.size(); ++k) {
                if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Reader& r = readers_[which[k]];
                const ssize_t n = recv(r.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n <= 0) {
                    r.failed = true;
                    fds[k].fd = -1;  // poll skips it
                    continue;
                }
                r.buffer.append(buf, static_cast<size_t>(n));
                Parse(which[k], r, at);
            }
        }
    }

    void Parse(size_t index, Reader& r, Steady::time_point at) {
        if (!r.headDone) {
            const size_t end = r.buffer.find("\r\n\r\n");
            if (end == std::string::npos) return;
            if (r.buffer.rfind("HTTP/1.1 200", 0) != 0) r.failed = true;
            r.buffer.erase(0, end + 4);
            r.headDone = true;
        }
        size_t start = 0;
        while (true) {
            const size_t end = r.buffer.find("\n\n", start);
            if (end == std::string::npos) break;
            const std::string_view message(r.buffer.data() + start, end - start);
            start = end + 2;
            if (message.rfind("retry:", 0) == 0) r.open = true;
            if (message.rfind("id: ", 0) != 0) continue;
            const uint64_t id = std::strtoull(message.data() + 4, nullptr, 10);
            if (id != r.last + 1 && r.last != 0) r.disorder = true;
            r.last = id;
            ++r.count;
            if (onEvent_) {
                const size_t nr = message.find("\"nr\":");
                onEvent_(index, id, nr == std::string_view::npos ? 0 : std::atoi(message.data() + nr + 5), at);
            }
        }
        r.buffer.erase(0, start);
    }

    OnEvent onEvent_;
    std::vector<Reader> readers_;
    std::mutex mutex_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace orv::test
