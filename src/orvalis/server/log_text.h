// What a received line may show in the server log: control characters and bytes that are not
// UTF-8 escaped (so nothing a client sends can steer the operator's terminal or window), and
// the line cut to a bounded length with a mark that tells how long it was.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// Longest log text kept whole (bytes); a full readout line of 111 punches fits.
inline constexpr size_t kMaxLogTextBytes = 2000;

// The text with CR, LF and TAB shown as \r, \n, \t, other control characters (C0, DEL, C1)
// and stray bytes as \xNN or \uNNNN, cut after maxBytes with " …(cut, N bytes)" appended.
std::string LogSafeText(std::string_view text, size_t maxBytes = kMaxLogTextBytes);

// A waiting time for the log: "30 s" for whole seconds, else "300 ms".
std::string LogWaitText(int ms);

}  // namespace orv
