// A program of the build run as a child process for end-to-end tests: its output (stdout and
// stderr together) read on a thread of its own, waited for by text with a deadline, and the
// process ended with SIGTERM when the test is done.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orv::test {

class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        reader_ = std::thread([this, fd = fds[0]] {
            char buf[4096];
            ssize_t n = 0;
            while ((n = read(fd, buf, sizeof buf)) > 0) {
                std::lock_guard lock(mutex_);
                output_.append(buf, static_cast<size_t>(n));
                grew_.notify_all();
            }
            close(fd);
        });
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits until the text appears in the output after position `from`; its position, or
    // npos at the deadline.
    size_t WaitFor(const std::string& text, size_t from = 0, int timeoutMs = 10000) {
        std::unique_lock lock(mutex_);
        size_t at = std::string::npos;
        grew_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            at = output_.size() > from ? output_.find(text, from) : std::string::npos;
            return at != std::string::npos;
        });
        return at;
    }
    std::string Output() {
        std::lock_guard lock(mutex_);
        return output_;
    }
    size_t Size() {
        std::lock_guard lock(mutex_);
        return output_.size();
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (reader_.joinable()) reader_.join();
    }

private:
    pid_t pid_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable grew_;
    std::string output_;
};

}  // namespace orv::test
