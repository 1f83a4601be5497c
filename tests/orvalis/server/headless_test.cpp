// orvalis-cli serve as a process: ready line, settings from the event, QUIT to clients and a
// clean exit on SIGTERM.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <memory>
#include <string>
#include <vector>

#include "event_fixture.h"
#include "line_client.h"
#include "../../support/run_command.h"

namespace orv {
namespace {

TEST(HeadlessServe, ServesUntilTerminated) {
    const char* binDir = std::getenv("ORV_BIN_DIR");
    const std::string cli = std::string(binDir ? binDir : "") + "/orvalis-cli";
    if (!binDir || !std::filesystem::exists(cli)) GTEST_SKIP() << "orvalis-cli not built";
    test::ServerEventFixture fx;
    std::ofstream(fx.Dir() + "/setup.ini") << "[fSetup]\nseMaxConnections=1\ncbSendToClient=0\n";
    std::ofstream(fx.Dir() + "/event.ini") << "[EventSetup]\nDays=2\nActiveDay=2\n";
    const std::string logFile = fx.Dir() + "/server.log";

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(cli.c_str(), cli.c_str(), "serve", fx.Dir().c_str(), "--port", "0", "--address", "127.0.0.1", "--log",
              logFile.c_str(), "--log-size", "1", "--allow", "10.0.0.0/8, 127.0.0.1", "--max-clients", "1",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char buf[256] = {};
    ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
    const std::string ready = buf;
    ASSERT_EQ(ready.rfind("listening on 127.0.0.1:", 0), 0u) << ready;
    EXPECT_NE(ready.find(" race 2"), std::string::npos) << ready;
    const int port = std::atoi(ready.c_str() + ready.find(':') + 1);

    test::LineClient c(port);
    EXPECT_EQ(c.ReadLine(), "O*V Welcome to ResultService");
    EXPECT_EQ(c.Ask("i 0").substr(0, 4), "I 2;");
    EXPECT_EQ(c.Ask("push"), "OK");
    test::LineClient extra(port);
    EXPECT_EQ(extra.ReadLine(), "Sorry, too many clients");

    kill(pid, SIGTERM);
    EXPECT_EQ(c.ReadLine(), "QUIT");
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(f);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream log(logFile);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Client connected. Remote: 127.0.0.1/"), std::string::npos) << text;
    // Date, time, a blank, the text.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Client connected\.)",
                                                   std::regex::multiline)))
        << text;
}

// orvalis-cli serve as a child process on a port the system picks, stopped with SIGTERM.
class ServeProcess {
public:
    ServeProcess(const std::string& cli, std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            std::vector<char*> argv{const_cast<char*>(cli.c_str())};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(cli.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
        char buf[256] = {};
        if (out_ && fgets(buf, sizeof buf, out_)) ready_ = buf;
        if (ready_.rfind("listening on 127.0.0.1:", 0) == 0) port_ = std::atoi(ready_.c_str() + ready_.find(':') + 1);
    }
    ~ServeProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (out_) fclose(out_);
    }
    // Everything the server wrote after its ready line (its log), once it has stopped.
    std::string StopAndReadLog() {
        kill(pid_, SIGTERM);
        std::string text;
        char buf[512];
        while (out_ && fgets(buf, sizeof buf, out_)) text += buf;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return text;
    }
    int Port() const { return port_; }
    const std::string& Ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    std::string ready_;
    int port_ = 0;
};

// From the command line the server pushes unless told --push off, whatever the event's
// settings say, and lets in a finish area's clients (far more than the window's 6).
TEST(HeadlessServe, PushesAndLetsManyClientsInByDefault) {
    const char* binDir = std::getenv("ORV_BIN_DIR");
    const std::string cli = std::string(binDir ? binDir : "") + "/orvalis-cli";
    if (!binDir || !std::filesystem::exists(cli)) GTEST_SKIP() << "orvalis-cli not built";
    test::ServerEventFixture fx;
    std::ofstream(fx.Dir() + "/setup.ini") << "[fSetup]\nseMaxConnections=6\ncbSendToClient=0\n";
    struct Case {
        std::vector<std::string> options;
        const char* pushReply;
        bool loggedOff;
    };
    const Case cases[] = {
        {{}, "OK", false},
        {{"--push", "on"}, "OK", false},
        {{"--push", "off"}, "OK push off", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"serve", fx.Dir(), "--port", "0", "--address", "127.0.0.1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ServeProcess serve(cli, args);
        ASSERT_NE(serve.Port(), 0) << serve.Ready();
        std::vector<std::unique_ptr<test::LineClient>> clients;
        for (int i = 0; i < 8; ++i) {
            clients.push_back(std::make_unique<test::LineClient>(serve.Port()));
            EXPECT_EQ(clients.back()->ReadLine(), "O*V Welcome to ResultService") << i;
        }
        EXPECT_EQ(clients[0]->Ask("push"), c.pushReply);
        EXPECT_EQ(clients[1]->Ask("si"), "OK");
        EXPECT_EQ(clients[1]->Ask("t 2;360000"), "T 2;360000");
        EXPECT_EQ(clients[0]->ReadLine(c.loggedOff ? 300 : 3000), c.loggedOff ? "<timeout>" : "Z 2;360000;-1;0");
        const std::string log = serve.StopAndReadLog();
        EXPECT_EQ(log.find("asked for pushes, but pushing is off") != std::string::npos, c.loggedOff) << log;
    }
}

TEST(HeadlessServe, AllowedClientsMustBeAddresses) {
    const char* binDir = std::getenv("ORV_BIN_DIR");
    const std::string cli = std::string(binDir ? binDir : "") + "/orvalis-cli";
    if (!binDir || !std::filesystem::exists(cli)) GTEST_SKIP() << "orvalis-cli not built";
    test::ServerEventFixture fx;
    const std::string cmd = cli + " serve " + fx.Dir() + " --port 0 --allow 10.0.0.1,station7 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512] = {};
    const std::string out = fgets(buf, sizeof buf, p) ? buf : "";
    EXPECT_NE(pclose(p), 0);
    EXPECT_EQ(out, "orvalis-cli serve: not an address or subnet in the allowed clients: station7\n");
}

// The serve process of a test: killed and reaped however the test ends.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // SIGTERM, then the exit status once it ended within the deadline; -1 otherwise.
    int Terminate(std::chrono::seconds deadline) {
        kill(pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(20000);
        }
        return -1;
    }

private:
    pid_t pid_;
};

// Reads from the descriptor until the text holds `what` or the deadline passes.
std::string ReadUntil(int fd, const std::string& what, std::chrono::seconds deadline) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (text.find(what) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

// A standard output that nobody reads (a pipe whose reader went away, a service manager that
// stalls) fills up; the server goes on answering every station and says afterwards how many
// log lines it had to drop.
TEST(HeadlessServe, UnreadStandardOutputNeverHoldsUpReadouts) {
    const std::string cli = test::BinProgram("orvalis-cli");
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "orvalis-cli not built";
    test::ServerEventFixture fx;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    fcntl(out[1], F_SETPIPE_SZ, 4096);  // the smallest pipe: full after a few dozen lines
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(cli.c_str(), cli.c_str(), "serve", fx.Dir().c_str(), "--port", "0", "--address", "127.0.0.1", "--debug",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    Child child(pid);
    close(out[1]);
    const std::string ready = ReadUntil(out[0], " race 1", std::chrono::seconds(20));
    ASSERT_NE(ready.find("listening on 127.0.0.1:"), std::string::npos) << ready;
    const int port = std::atoi(ready.c_str() + ready.find("127.0.0.1:") + 10);

    // Nothing reads the output now. Each request logs four lines (received, two debug stamps,
    // the reply): 800 readouts are far more than the pipe and the log queue hold.
    test::LineClient station(port);
    station.ReadLine();
    ASSERT_EQ(station.Ask("si"), "OK");
    for (int i = 0; i < 800; ++i)
        ASSERT_EQ(station.Ask("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300").substr(0, 7), "S 1001;")
            << "readout " << i;
    const std::string later = ReadUntil(out[0], "log lines dropped", std::chrono::seconds(30));
    EXPECT_NE(later.find("log lines dropped: the log output did not take them in time"), std::string::npos);
    EXPECT_EQ(child.Terminate(std::chrono::seconds(30)), 0);
    close(out[0]);
}

// A web port that is taken: nothing is said to be listening, the port is named, and the data
// server does not run on without its web service.
TEST(HeadlessServe, BusyWebPortStartsNothing) {
    const std::string cli = test::BinProgram("orvalis-cli");
    if (!std::filesystem::exists(cli)) GTEST_SKIP() << "orvalis-cli not built";
    test::ServerEventFixture fx;
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    socklen_t len = sizeof a;
    getsockname(taken, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string port = std::to_string(ntohs(a.sin_port));
    const test::CommandResult r = test::RunCommand(cli + " serve " + fx.Dir() + " --port 0 --address 127.0.0.1" +
                                                   " --web-port " + port + " --web-root " + fx.Dir() +
                                                   " --program-dir " + fx.Dir() + "/program");
    close(taken);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(r.output.find("listening"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("cannot start the web service on port " + port), std::string::npos) << r.output;
}

}  // namespace
}  // namespace orv
