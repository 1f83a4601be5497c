// A program the rehearsal runs beside itself: standard input on a pipe, standard output read without blocking
// and cut into lines, standard error into a file or with the output. Killed and reaped when the object goes.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "common/unique_fd.h"

namespace orv::rehearsal {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (a path, or a name looked up in PATH) with the arguments; stderrFile empty: standard error
    // goes with the output. A program that cannot be run exits with status 127.
    // Throws std::runtime_error when the program cannot be started.
    void Start(const std::vector<std::string>& argv, const std::string& stderrFile = {});

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    int OutputFd() const { return out_.Get(); }
    bool OutputOpen() const { return out_.Get() >= 0; }

    // Writes one line to its standard input; false when the program no longer reads.
    bool WriteLine(const std::string& line);
    // Reads what is there now (without waiting) and appends the finished lines to lines; false at end of output.
    bool ReadLines(std::vector<std::string>& lines);

    void Signal(int sig) const;
    // Waits up to timeoutMs for the end (reading and dropping output meanwhile); the exit status, or -1 when it
    // did not end in time (it is then killed) or ended by a signal.
    int Wait(int timeoutMs, std::vector<std::string>* lines = nullptr);

private:
    pid_t pid_ = -1;
    UniqueFd in_, out_;
    std::string partial_;
};

}  // namespace orv::rehearsal
