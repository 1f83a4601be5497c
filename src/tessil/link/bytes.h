// The byte string type of the station link: raw bytes as they travel on the serial line.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace orv {

using Bytes = std::vector<uint8_t>;

// Appends b to a.
inline void Append(Bytes& a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); }

// Bytes as upper-case hex pairs separated by blanks ("02 70 4D 03"), for logs and test messages.
std::string ToHex(const Bytes& b);

// Parses hex pairs; blanks are ignored. Returns false on an odd count or a non-hex character.
bool FromHex(const std::string& text, Bytes& out);

}  // namespace orv
