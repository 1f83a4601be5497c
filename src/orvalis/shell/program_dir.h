// The program directory: where "runners.abs", the program's own "setup.ini" (the last event
// directory), "temp" and "common" live. It is the working directory when that already holds
// them, else $XDG_DATA_HOME/orvalis (~/.local/share/orvalis); "--program-dir DIR" overrides
// both. Shared by Orvalis and orvalis-cli.
#pragma once
#include <optional>
#include <string>

namespace orv {

struct ProgramDirInputs {
    std::optional<std::string> override_;  // --program-dir
    std::string workingDir;                // the current directory
    std::string xdgDataHome;               // $XDG_DATA_HOME, may be empty
    std::string home;                      // $HOME
};

// The inputs of this process (current directory and environment).
ProgramDirInputs ProcessProgramDirInputs(const std::optional<std::string>& override_);

// Chooses the program directory (does not create it).
std::string ChooseProgramDir(const ProgramDirInputs& in);

// Chooses the program directory and creates it with its "temp" and "common" folders when
// missing. Throws std::runtime_error when it cannot be created.
std::string PrepareProgramDir(const ProgramDirInputs& in);

// The last event directory stored in the program directory's "setup.ini" (section event,
// key dir); the program directory itself when none is stored.
std::string LastEventDir(const std::string& programDir);
void StoreLastEventDir(const std::string& programDir, const std::string& eventDir);

// Copies every file of shareDir/common into programDir/common and of shareDir/localweb into
// programDir/localweb that is not there yet (the operator's own edits are never replaced).
// Returns the number of files copied. Throws std::runtime_error when a copy fails.
int SeedProgramDir(const std::string& shareDir, const std::string& programDir);

}  // namespace orv
