// Choosing a program's own folder from the command line, the working directory and the
// environment.
#include "common/program_folder.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace orv {

namespace {

// An unset variable is treated the same as one set to an empty text.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

ProgramFolderInputs ProcessProgramFolderInputs(const std::optional<std::string>& override_) {
    // Passing an error_code means a failing current_path yields an empty working directory instead
    // of throwing, and ChooseProgramFolder then never calls holds with it.
    std::error_code ec;
    return {override_, fs::current_path(ec).string(), Env("XDG_DATA_HOME"), Env("HOME")};
}

std::string ChooseProgramFolder(const ProgramFolderInputs& in, std::string_view program, HoldsProgramFiles holds) {
    // An empty override counts as none.
    if (in.override_ && !in.override_->empty()) return *in.override_;
    if (!in.workingDir.empty() && holds(in.workingDir)) return in.workingDir;
    if (!in.xdgDataHome.empty()) return (fs::path(in.xdgDataHome) / program).string();
    if (!in.home.empty()) return (fs::path(in.home) / ".local/share" / program).string();
    // The last resort returns the working directory even when it is empty.
    return in.workingDir;
}

}  // namespace orv
