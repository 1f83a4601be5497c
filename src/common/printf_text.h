// printf-style formatting into a std::string, for the fixed column layouts of log lines, backup
// lines and tickets ("%7d %5d %10s ...").
#pragma once
#include <string>

namespace orv {

// The text printf would print for fmt and the arguments.
std::string PrintfText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orv
