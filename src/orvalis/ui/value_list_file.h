// Value-list text files ("countrys.txt", "clubs.txt", "ClassGrp.txt"): one entry per line,
// the key, "=", the value. A line without "=" is a key with an empty value.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace orv {

using ValueList = std::vector<std::pair<std::string, std::string>>;

// Reads a list; a missing file gives an empty list. Empty lines are skipped.
ValueList ReadValueList(const std::string& path);
// Writes the list (UTF-8, one "key=value" line per entry). Throws std::runtime_error.
void WriteValueList(const std::string& path, const ValueList& list);

}  // namespace orv
