// The frame trace: every chunk of bytes that crossed the serial line, with the time of day and the direction, as
// text lines. `tessil-cli read --trace` writes it, `sisim --replay` plays the station's side of it back. The format
// is written down in docs/station-protocol.md.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/clock.h"
#include "tessil/link/bytes.h"

namespace orv {

inline constexpr const char* kTraceHeader = "# station trace 1";

enum class TraceDirection { ToStation, FromStation };

struct TraceEntry {
    int32_t ms = 0;  // milliseconds after local midnight
    TraceDirection direction = TraceDirection::ToStation;
    Bytes bytes;
    int line = 0;  // line number in the trace file (parsed entries only)
};

// A trace that cannot be read: the message names the line and what is wrong with it.
class TraceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "HH:MM:SS.mmm > 02 70 4D 03" (to the station) or "HH:MM:SS.mmm < 02 70 0A 4D 03" (from the station).
std::string FormatTraceLine(const TraceEntry& e);

// Reads a whole trace: the header line, then entries; blank lines and lines starting with '#' are skipped. Throws
// TraceError for a missing header, a damaged or cut-off line, a frame with a command byte the protocol does not
// have, or a trace that ends inside a frame.
std::vector<TraceEntry> ParseTrace(std::istream& in);

// Writes a trace as it happens: the header first, then one line per chunk, each flushed so that a program that is
// killed leaves whole lines behind.
class TraceWriter {
public:
    TraceWriter(std::ostream& out, const Clock& clock);
    void Write(TraceDirection direction, const Bytes& bytes);

private:
    std::ostream& out_;
    const Clock& clock_;
};

// Whether a command byte is one of the station protocol's commands or replies (legacy or extended).
bool KnownStationCommand(uint8_t command);

}  // namespace orv
