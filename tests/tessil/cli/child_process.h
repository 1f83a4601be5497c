// A program started for a test, with its standard input and output on pipes: lines written to it, lines read
// from it with a deadline, signals, and a clean kill when the test ends.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orv::test {

// Output is split into complete lines in lines_, and seen_ marks how far the waits have looked. As
// a result, successive waits match later and later lines, and a matched line is not returned
// again. The destructor kills a still-running child with SIGKILL.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(const std::vector<std::string>& argv) { Start(argv); }
    ~ChildProcess() { Kill(SIGKILL); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Start(const std::vector<std::string>& argv) {
        int in[2], out[2];
        // If a pipe cannot be made, no child is started and Running stays false.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        // In the child the pipe ends become stdin and stdout. Those duplicates lose O_CLOEXEC,
        // while the originals close at exec.
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
        // Lines from an earlier child are dropped, so a reused object starts fresh.
        lines_.clear();
        buffer_.clear();
        seen_ = 0;
    }

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    void Write(const std::string& line) {
        const std::string text = line + "\n";
        // The write result is discarded.
        [[maybe_unused]] const ssize_t n = ::write(in_, text.data(), text.size());
    }

    // Reads lines until one satisfies want (returned) or the deadline passes ("" then).
    std::string WaitFor(const std::function<bool(const std::string&)>& want, int timeoutMs = 20000) {
        // Lines already read but not yet looked at are checked first. Ones that do not match are
        // passed over for good.
        for (size_t i = seen_; i < lines_.size(); ++i) {
            if (want(lines_[i])) {
                seen_ = i + 1;
                return lines_[i];
            }
        }
        seen_ = lines_.size();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            const size_t before = lines_.size();
            // ReadSome returns false only when stdout has closed, and then no more lines can come.
            if (!ReadSome(static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count())))
                break;
            for (size_t i = before; i < lines_.size(); ++i) {
                if (want(lines_[i])) {
                    seen_ = i + 1;
                    return lines_[i];
                }
            }
            seen_ = lines_.size();
        }
        return "";
    }
    std::string WaitForText(const std::string& text, int timeoutMs = 20000) {
        return WaitFor([&](const std::string& l) { return l.find(text) != std::string::npos; }, timeoutMs);
    }
    // Every line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }
    // True when some line read so far holds text.
    bool HasLine(const std::string& text) const {
        for (const std::string& l : lines_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Reads until every text was in some line, in any order.
    bool WaitForAll(const std::vector<std::string>& texts, int timeoutMs = 20000) {
        auto all = [&] {
            for (const std::string& t : texts)
                if (!HasLine(t)) return false;
            return true;
        };
        // The predicate ignores the line it is given and rechecks all texts after each batch of
        // new lines.
        return all() || !WaitFor([&](const std::string&) { return all(); }, timeoutMs).empty();
    }

    void Signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // Waits for the end; the exit status, or -1 when it did not end in time or was killed by a signal.
    int Wait(int timeoutMs = 20000) {
        if (pid_ <= 0) return -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                CloseFds();
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ReadSome(20);
        }
        return -1;
    }
    // Blocks until the child has ended, then closes both pipes.
    void Kill(int sig) {
        if (pid_ <= 0) return;
        ::kill(pid_, sig);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        CloseFds();
    }

private:
    // A poll timeout or error counts as still open and returns true. End of file or a read error
    // closes out_. A partial last line stays in buffer_ until its newline arrives.
    bool ReadSome(int timeoutMs) {
        if (out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, std::max(timeoutMs, 0)) <= 0) return true;
        char buf[4096];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) {
            ::close(out_);
            out_ = -1;
            return false;
        }
        buffer_.append(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = buffer_.find('\n')) != std::string::npos) {
            lines_.push_back(buffer_.substr(0, nl));
            buffer_.erase(0, nl + 1);
        }
        return true;
    }
    void CloseFds() {
        if (in_ >= 0) ::close(in_);
        if (out_ >= 0) {
            // Whatever the child wrote before ending is still read into lines_.
            while (ReadSome(0)) {
                if (out_ < 0) break;
                pollfd p{out_, POLLIN, 0};
                if (::poll(&p, 1, 0) <= 0) break;
            }
            if (out_ >= 0) ::close(out_);
        }
        in_ = out_ = -1;
    }

    // pid_ is -1 when no child is running.
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
    // seen_ is the index of the first line the next wait will test.
    size_t seen_ = 0;
};

}  // namespace orv::test
