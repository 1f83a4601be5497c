// Child process running orvalis-cli serve.
#include "serve_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace orv::test {

// The path is returned only when ORV_BIN_DIR is set and orvalis-cli exists there; otherwise it is
// empty, and callers skip their tests.
std::string ServeProcess::CliPath() {
    const char* binDir = std::getenv("ORV_BIN_DIR");
    const std::string cli = std::string(binDir ? binDir : "") + "/orvalis-cli";
    return binDir && std::filesystem::exists(cli) ? cli : std::string();
}

ServeProcess::ServeProcess(const std::string& eventDir, const std::string& webRoot,
                           const std::vector<std::string>& extra) {
    const std::string cli = CliPath();
    if (cli.empty()) return;
    // Port 0 lets the system pick free ports; the ports actually used are read from the output
    // below.
    std::vector<std::string> args{cli, "serve", eventDir, "--port", "0", "--address", "127.0.0.1",
                                  "--web-port", "0", "--web-root", webRoot, "--program-dir", eventDir + "/program"};
    args.insert(args.end(), extra.begin(), extra.end());
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // In the child, stdout and stderr both go into the pipe. execv returns only on failure,
        // and _exit(127) then ends the child without running the parent's exit handlers.
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(cli.c_str(), argv.data());
        _exit(127);
    }
    // The parent closes its copy of the write end, so read returns 0 once the child and its output
    // are gone.
    close(pipeFds[1]);
    out_ = pipeFds[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls in 200 ms steps for up to 20 s, stopping once both ports are known or the output ends.
    while ((dataPort_ == 0 || webPort_ == 0) && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) break;
        output_.append(buf, static_cast<size_t>(n));
        // Searching all output so far also finds a line split across reads; 23 and 29 are the
        // lengths of the two prefixes.
        const size_t listening = output_.find("listening on 127.0.0.1:");
        if (listening != std::string::npos) dataPort_ = std::atoi(output_.c_str() + listening + 23);
        const size_t web = output_.find("WebService: http://127.0.0.1:");
        if (web != std::string::npos) webPort_ = std::atoi(output_.c_str() + web + 29);
    }
    const int fd = out_;
    // After startup the output is only read and thrown away, so Output() holds just what came
    // before both ports were found.
    drain_ = std::thread([fd] {
        char buf[4096];
        while (read(fd, buf, sizeof buf) > 0) {
        }
    });
}

double ServeProcess::RssMb() const {
    if (pid_ <= 0) return 0;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

bool ServeProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // WNOHANG returns 0 while the child still runs; once it has ended, this call reaps it.
    return waitpid(pid_, &status, WNOHANG) == 0;
}

int ServeProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // pid_ = -1 makes later calls, including the one from the destructor, return -1 at once.
    pid_ = -1;
    if (drain_.joinable()) drain_.join();  // ends at the end of the output
    if (out_ >= 0) close(out_);
    out_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServeProcess::~ServeProcess() { Stop(); }

}  // namespace orv::test
