// Child programs of a rehearsal.
#include "orvalis/rehearsal/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace orv::rehearsal {

// A child still running when the object goes is killed and then reaped, so it leaves no zombie.
ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void ChildProcess::Start(const std::vector<std::string>& argv, const std::string& stderrFile) {
    int in[2], out[2];
    // O_CLOEXEC keeps every pipe end out of the exec'd program; in the child dup2 makes
    // descriptors 0–2 without that flag, so they alone are inherited.
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for " + argv.front());
    UniqueFd inRead(in[0]), inWrite(in[1]);
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for " + argv.front());
    // Each end is held by a UniqueFd, so a throw below closes them all.
    UniqueFd outRead(out[0]), outWrite(out[1]);
    UniqueFd err;
    if (!stderrFile.empty()) {
        // O_APPEND lets several runs write into one file without overwriting one another.
        err.Reset(::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
        if (!err.Valid()) throw std::runtime_error("cannot open " + stderrFile);
    }
    std::vector<char*> args;
    // The pointers lead into argv's strings, which outlive the fork and the exec.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start " + argv.front());
    if (pid == 0) {
        ::dup2(inRead.Get(), 0);
        ::dup2(outWrite.Get(), 1);
        ::dup2(err.Valid() ? err.Get() : outWrite.Get(), 2);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // no child outlives a rehearsal that was killed
        ::execvp(args[0], args.data());  // a bare name is looked up in PATH
        ::_exit(127);
    }
    pid_ = pid;
    // The parent keeps one end of each pipe; the child's ends close with the locals, so the output
    // reaches end of file once the child exits.
    in_ = std::move(inWrite);
    out_ = std::move(outRead);
    ::fcntl(out_.Get(), F_SETFL, ::fcntl(out_.Get(), F_GETFL) | O_NONBLOCK);
    // Leftover text of an earlier child must not start this one's first line.
    partial_.clear();
}

bool ChildProcess::WriteLine(const std::string& line) {
    if (!in_.Valid()) return false;
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(in_.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes or any error other than EINTR means the child no longer takes input.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ChildProcess::ReadLines(std::vector<std::string>& lines) {
    if (!out_.Valid()) return false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(out_.Get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // With O_NONBLOCK an empty pipe gives EAGAIN; that, like any other read error, is taken as
        // "nothing more now".
        if (n < 0) return true;  // nothing more now
        if (n == 0) {
            // At end of file an unfinished last line is still delivered, and the end is closed so
            // later calls return false at once.
            if (!partial_.empty()) lines.push_back(std::move(partial_));
            partial_.clear();
            out_.Reset();
            return false;
        }
        partial_.append(buf, static_cast<size_t>(n));
        size_t from = 0;
        // Each "\n" ends a line and a "\r" before it is dropped; what follows the last "\n" waits
        // for the next read, e.g. "a\r\nb" gives "a" and keeps "b".
        for (size_t nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n', from)) {
            size_t end = nl;
            if (end > from && partial_[end - 1] == '\r') --end;
            lines.emplace_back(partial_, from, end - from);
            from = nl + 1;
        }
        partial_.erase(0, from);
    }
}

void ChildProcess::Signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
}

int ChildProcess::Wait(int timeoutMs, std::vector<std::string>* lines) {
    // Also -1 when no child was started or it has already been waited for.
    if (pid_ <= 0) return -1;
    std::vector<std::string> dropped;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // After the child is reaped, output is drained for as long as poll still reports data;
            // with no lines vector each batch is dropped.
            while (ReadLines(lines ? *lines : dropped)) {
                if (!lines) dropped.clear();
                pollfd p{out_.Get(), POLLIN, 0};
                if (::poll(&p, 1, 0) <= 0) break;
            }
            in_.Reset();
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // At the deadline the child is killed and reaped, and output not yet read is lost.
        if (std::chrono::steady_clock::now() >= end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        // Output is read while waiting, up to 20 ms at a time, so a child blocked on a full pipe
        // can go on and reach its end.
        if (out_.Valid()) {
            pollfd p{out_.Get(), POLLIN, 0};
            ::poll(&p, 1, 20);
            ReadLines(lines ? *lines : dropped);
            if (!lines) dropped.clear();
        } else {
            ::usleep(20000);
        }
    }
}

}  // namespace orv::rehearsal
