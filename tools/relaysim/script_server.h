// A small scripted line server on 127.0.0.1 (POSIX sockets, a thread per connection): sends
// a greeting, hands every received line to a handler that answers as a script says, and can
// push lines to the connections that sent "push". Used by the relay data server simulator
// and by Vocamo's tests as a fake data server.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::tools {

class ScriptServer {
public:
    // What the handler does with one connection.
    class Session {
    public:
        explicit Session(int fd) : fd_(fd) {}
        void SendLine(const std::string& line);   // CR LF added
        void SendRaw(const std::string& bytes);
        void Close();                             // ends the connection after the handler
        bool closing = false;
        bool push = false;                        // set by the server when "push" arrives
    private:
        friend class ScriptServer;
        int fd_;
        std::mutex mutex_;
    };
    // Called for each received line (without CR LF).
    using Handler = std::function<void(const std::string& line, Session& session)>;

    // Listens on 127.0.0.1 with a port the system chooses (or `port` when not 0).
    explicit ScriptServer(Handler handler, std::string greeting = "O*V Welcome to ResultService", int port = 0);
    ~ScriptServer();
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    int Port() const { return port_; }
    // Sends a line to every connection that sent "push".
    void Push(const std::string& line);
    void PushRaw(const std::string& bytes);
    // Number of connections that sent "push".
    int PushClients();
    // Closes every connection (the listening socket stays).
    void DropAll();
    // Every line received so far, in order.
    std::vector<std::string> Received();

private:
    void AcceptLoop();
    void Serve(std::shared_ptr<Session> session);

    Handler handler_;
    std::string greeting_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Session>> sessions_;
    std::vector<std::thread> workers_;
    std::vector<std::string> received_;
};

}  // namespace orv::tools
