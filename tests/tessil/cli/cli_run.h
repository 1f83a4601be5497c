// Running tessil-cli from a test: the program's folder from the test environment, one run with its exit status
// and the texts it wrote to standard output and standard error.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/file_text.h"

namespace orv::test {

// A folder from the test environment, or the one the build recorded when it is not set.
inline std::string Env(const char* name, const char* builtIn) {
    const char* v = std::getenv(name);
    return v && *v ? v : builtIn;
}

inline std::string Slurp(const std::filesystem::path& p) { return FileText(p.string()); }

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

struct CliRun {
    int status = -1;
    std::string out, err;
};

// Runs the program with the given argument text (already quoted), its output captured in files of tmp; standard
// input from stdinFile (/dev/null when empty).
inline CliRun RunProgram(const std::filesystem::path& program, const std::string& args, const std::filesystem::path& tmp,
                         const std::string& stdinFile = "") {
    const std::filesystem::path out = tmp / "out", err = tmp / "err";
    const std::string cmd = Quoted(program.string()) + " " + args + " >" + Quoted(out.string()) + " 2>" +
                            Quoted(err.string()) + " <" + Quoted(stdinFile.empty() ? "/dev/null" : stdinFile);
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

}  // namespace orv::test
