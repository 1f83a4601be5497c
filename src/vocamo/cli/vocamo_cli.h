// vocamo-cli commands: each takes the arguments after its name and returns the exit status.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace orv {

inline constexpr const char* kBoardUsage =
    "usage: vocamo-cli board --server HOST:PORT --class NAME [--race R] [--language et|en (default et)] [--follow]";

// Prints one class board; with --follow stays on push and reprints when a runner of the class finishes.
int RunBoard(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orv
