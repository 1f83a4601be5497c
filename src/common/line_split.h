// Splitting of protocol request lines and of ";"-separated field lists. The data server,
// the station and speaker clients and the list-file readers all cut their lines this way.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

inline constexpr size_t kProtocolMaxFields = 301;  // request arguments
inline constexpr size_t kFileMaxFields = 101;      // list files read line by line

struct CommandLine {
    char letter = '.';      // '.' when the line is not a command line
    std::string argument;   // everything from the third character on
};

// A command line is a letter, one blank and an argument: at least three characters with a
// blank as the second. Returns false (letter '.', empty argument) for anything else.
bool SplitCommandLine(std::string_view line, CommandLine& out);

// Cuts text at every ";". Empty pieces are fields, except an empty piece after the last ";"
// (a trailing ";" adds no field). Returns false when more than maxFields fields result;
// out then holds the first maxFields fields.
bool SplitFields(std::string_view text, std::vector<std::string>& out, size_t maxFields = kProtocolMaxFields);

}  // namespace orv
