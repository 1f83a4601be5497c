// Scripted line server.
#include "script_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace orv::tools {

// The session mutex keeps pushes from the main thread from interleaving with a worker's replies.
// Sending stops on an error or once Serve has set fd_ to -1, and MSG_NOSIGNAL keeps a closed peer
// from raising SIGPIPE.
void ScriptServer::Session::SendRaw(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

void ScriptServer::Session::SendLine(const std::string& line) { SendRaw(line + "\r\n"); }

// This only sets the flag; Serve notices it within its 100 ms poll and closes the socket.
void ScriptServer::Session::Close() { closing = true; }

// The server binds to loopback only. Port 0 lets the system pick, and getsockname then reads the
// real port. The acceptor starts only after port_ is set.
ScriptServer::ScriptServer(Handler handler, std::string greeting, int port)
    : handler_(std::move(handler)), greeting_(std::move(greeting)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

// The acceptor is joined before DropAll, so no session or worker can be added after sessions are
// shut down. Workers are joined outside mutex_ because Serve takes that mutex to record lines.
ScriptServer::~ScriptServer() {
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    ::close(listenFd_);
    acceptor_.join();
    DropAll();
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
}

void ScriptServer::AcceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 100 ms timeout lets the loop see stopping_ without a connection arriving.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        auto session = std::make_shared<Session>(fd);
        std::lock_guard lock(mutex_);
        sessions_.push_back(session);
        workers_.emplace_back([this, session] { Serve(session); });
    }
}

// The greeting goes out before any input is read. Every line is recorded, including "quit" and
// "push", and a "push" line is answered here without reaching the handler. Other poll errors, a
// closed peer or a recv error end the session.
void ScriptServer::Serve(std::shared_ptr<Session> session) {
    if (!greeting_.empty()) session->SendLine(greeting_);
    std::string buffer;
    char chunk[4096];
    while (!stopping_ && !session->closing) {
        pollfd p{session->fd_, POLLIN, 0};
        const int rc = ::poll(&p, 1, 100);
        if (rc == 0) continue;
        if (rc < 0 && errno == EINTR) continue;
        const ssize_t n = rc < 0 ? -1 : ::recv(session->fd_, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        // Checking closing here means lines after Close are neither handled nor recorded.
        for (size_t lf; (lf = buffer.find('\n')) != std::string::npos && !session->closing;) {
            std::string line = buffer.substr(0, lf);
            buffer.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            {
                std::lock_guard lock(mutex_);
                received_.push_back(line);
            }
            if (line == "quit") {
                session->closing = true;
                break;
            }
            if (line == "push") {
                session->push = true;
                session->SendLine("OK");
                continue;
            }
            handler_(line, *session);
        }
    }
    std::lock_guard lock(session->mutex_);
    ::shutdown(session->fd_, SHUT_RDWR);
    ::close(session->fd_);
    // fd_ is set to -1 under the session mutex, so a SendRaw racing with this sees the socket as
    // gone.
    session->fd_ = -1;
}

// The list is copied so that sending does not hold mutex_, which AcceptLoop and Serve also take.
// Sessions that have ended stay listed, but SendRaw skips them.
void ScriptServer::PushRaw(const std::string& bytes) {
    std::vector<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard lock(mutex_);
        sessions = sessions_;
    }
    for (auto& s : sessions)
        if (s->push) s->SendRaw(bytes);
}

void ScriptServer::Push(const std::string& line) { PushRaw(line + "\r\n"); }

// Counts only sessions that asked for pushes and whose socket is still open.
int ScriptServer::PushClients() {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& s : sessions_) n += (s->push && s->fd_ >= 0) ? 1 : 0;
    return n;
}

// Shutting each socket down wakes its worker's poll, and Serve then closes it. mutex_ is taken
// before each session mutex, and Serve holds only the session mutex at its end.
void ScriptServer::DropAll() {
    std::lock_guard lock(mutex_);
    for (auto& s : sessions_) {
        s->closing = true;
        std::lock_guard slock(s->mutex_);
        if (s->fd_ >= 0) ::shutdown(s->fd_, SHUT_RDWR);
    }
}

// Returns a copy of the lines from all sessions, in the order they were recorded.
std::vector<std::string> ScriptServer::Received() {
    std::lock_guard lock(mutex_);
    return received_;
}

}  // namespace orv::tools
