// Where a program keeps its own files (settings, layouts, the runner base): the folder named
// on the command line when one is; else the working directory when it already holds them;
// else the per-user data folder $XDG_DATA_HOME/<program>, or ~/.local/share/<program>
// without it; else the working directory. The three programs choose their folders alike.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

struct ProgramFolderInputs {
    std::optional<std::string> override_;  // named on the command line
    std::string workingDir;                // the current directory
    std::string xdgDataHome;               // $XDG_DATA_HOME, may be empty
    std::string home;                      // $HOME, may be empty
};

// The inputs of this process (current directory and environment).
ProgramFolderInputs ProcessProgramFolderInputs(const std::optional<std::string>& override_);

// Whether a working directory already holds the program's files.
using HoldsProgramFiles = bool (*)(const std::string& dir);

// Chooses the folder (does not create it); program names the per-user folder.
std::string ChooseProgramFolder(const ProgramFolderInputs& in, std::string_view program, HoldsProgramFiles holds);

}  // namespace orv
