// Runs a shell command line for process tests and collects what it printed (stdout and
// stderr together, unless the command redirects them) and its exit status.
#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace orv::test {

struct CommandResult {
    int status = -1;     // exit status; -1 when the command could not run or was killed
    std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A program of the build's bin folder (ORV_BIN_DIR, set by the test launcher).
inline std::string BinProgram(const std::string& name) {
    const char* bin = std::getenv("ORV_BIN_DIR");
    return std::string(bin ? bin : ".") + "/" + name;
}

// orvalis-cli with the arguments (a shell text: quote paths that may hold blanks).
inline CommandResult RunCli(const std::string& args) { return RunCommand(BinProgram("orvalis-cli") + " " + args); }

}  // namespace orv::test
