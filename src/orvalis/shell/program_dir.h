// The program directory: where "runners.abs", the program's own "setup.ini" (the last event
// directory), "temp" and "common" live. It is the working directory when that already holds
// them, else $XDG_DATA_HOME/orvalis (~/.local/share/orvalis); "--program-dir DIR" overrides
// both. Shared by Orvalis and orvalis-cli.
#pragma once
#include <optional>
#include <string>

#include "common/program_folder.h"

namespace orv {

using ProgramDirInputs = ProgramFolderInputs;  // override_: --program-dir

// The inputs of this process (current directory and environment).
ProgramDirInputs ProcessProgramDirInputs(const std::optional<std::string>& override_);

// Chooses the program directory (does not create it).
std::string ChooseProgramDir(const ProgramDirInputs& in);

// Chooses the program directory and creates it with its "temp" and "common" folders when
// missing. A directory named with --program-dir may be created, but not its missing parents
// (a mistyped path must not leave a tree of folders behind). Throws std::runtime_error when it
// cannot be created.
std::string PrepareProgramDir(const ProgramDirInputs& in);

// Copies every file of shareDir/common into programDir/common and of shareDir/localweb into
// programDir/localweb that is not there yet (the operator's own edits are never replaced).
// Returns the number of files copied. Throws std::runtime_error when a copy fails.
int SeedProgramDir(const std::string& shareDir, const std::string& programDir);

// The shipped defaults beside the running program: <folder of the executable>/share.
std::string ShippedShareDir();

// What every program and command does to get its program directory: prepare it and seed it
// with the shipped defaults. Throws std::runtime_error.
std::string OpenProgramDir(const std::optional<std::string>& override_);

// Copies the style sheets "style.css" and "style_p.css" of programDir/common into dir when
// they are missing there (existing copies are the operator's and stay). Throws
// std::runtime_error when a sheet exists in the program directory but cannot be copied.
void CopyStyleSheets(const std::string& dir, const std::string& programDir);

// The last event directory stored in the program directory's "setup.ini" (section event,
// key dir); the program directory itself when none is stored.
std::string LastEventDir(const std::string& programDir);
void StoreLastEventDir(const std::string& programDir, const std::string& eventDir);

}  // namespace orv
