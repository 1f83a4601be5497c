// Frame trace lines: formatting, parsing and the checks that make a damaged trace fail with a clear message.
#include "tessil/link/frame_trace.h"

#include <cstdio>
#include <istream>
#include <ostream>

#include "tessil/link/station_bytes.h"

namespace orv {

namespace {

// Every parse error goes through here, so each message starts with "trace line N: ", where N is
// the 1-based line counted by ParseTrace.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw TraceError("trace line " + std::to_string(line) + ": " + what);
}

// True only when all n characters starting at from exist and are ASCII digits; a string too short
// for the range gives false instead of reading past its end.
bool Digits(const std::string& s, size_t from, size_t n) {
    if (from + n > s.size()) return false;
    for (size_t i = from; i < from + n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Called only on ranges that Digits has approved, so stoi sees nothing but digits.
int Number(const std::string& s, size_t from, size_t n) { return std::stoi(s.substr(from, n)); }

// "HH:MM:SS.mmm" at the start of the line, or -1.
int32_t TimeOfLine(const std::string& s) {
    // The size check comes before any access to s[2], s[5] or s[8], and each Digits call checks
    // its own range, so a short line yields -1.
    if (!Digits(s, 0, 2) || s.size() < 12 || s[2] != ':' || !Digits(s, 3, 2) || s[5] != ':' || !Digits(s, 6, 2) ||
        s[8] != '.' || !Digits(s, 9, 3))
        return -1;
    const int h = Number(s, 0, 2), m = Number(s, 3, 2), sec = Number(s, 6, 2), ms = Number(s, 9, 3);
    // Hours, minutes and seconds are range-checked; three digits of milliseconds can never pass
    // 999. Example: "01:02:03.004" gives ((1*60+2)*60+3)*1000+4 = 3723004.
    if (h > 23 || m > 59 || sec > 59) return -1;
    return ((h * 60 + m) * 60 + sec) * 1000 + ms;
}

// Walks the frames of one direction across its chunks and checks each command byte. Bytes outside frames
// (wake-ups, ACK, NAK) are passed over.
class FrameWalk {
public:
    // State persists between calls, so a frame split over several trace lines of the same
    // direction is followed to its end.
    void Feed(const TraceEntry& e) {
        for (uint8_t b : e.bytes) Byte(b, e.line);
    }
    void End() const {
        // The error names the line where the unfinished frame's STX appeared, not the last line of
        // the trace.
        if (state_ != State::Outside) Fail(startLine_, "the trace ends inside this frame (it is cut off)");
    }

private:
    // Legacy frames end at the first ETX that is not escaped; LegacyDle means the previous byte
    // was a DLE, so the next byte counts as data even when it equals ETX.
    enum class State { Outside, Command, Length, Extended, Legacy, LegacyDle };

    void Byte(uint8_t b, int line) {
        switch (state_) {
            case State::Outside:
                if (b == si::STX) {
                    state_ = State::Command;
                    startLine_ = line;
                }
                return;
            case State::Command:
                if (b == si::STX) return;  // a wake-up STX before the command
                if (!KnownStationCommand(b)) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "0x%02X", b);
                    Fail(line, std::string("unknown command ") + hex);
                }
                // Command bytes of 0x80 and above use the extended form with a length byte;
                // kLegacyBackupBlock is the exception and is walked as a legacy frame.
                state_ = b >= 0x80 && b != si::kLegacyBackupBlock ? State::Length : State::Legacy;
                return;
            case State::Length:
                // Example: a length byte of 6 sets left_ to 9, covering six data bytes, two CRC
                // bytes and the ETX, which must be the ninth byte.
                left_ = b + 3;  // data, CRC, ETX
                state_ = State::Extended;
                return;
            case State::Extended:
                // Only the last counted byte is checked, so data and CRC bytes may hold any value,
                // ETX included.
                if (--left_ == 0) {
                    if (b != si::ETX) Fail(line, "an extended frame does not end with ETX");
                    state_ = State::Outside;
                }
                return;
            case State::Legacy:
                if (b == si::DLE) state_ = State::LegacyDle;
                else if (b == si::ETX) state_ = State::Outside;
                return;
            case State::LegacyDle:
                state_ = State::Legacy;
                return;
        }
    }

    State state_ = State::Outside;
    int left_ = 0;
    int startLine_ = 0;
};

}  // namespace

bool KnownStationCommand(uint8_t c) {
    switch (c) {
        case si::kLegacyMode: case si::kLegacySystemData: case si::kLegacyBackupRead: case si::kLegacyClearBackup:
        case si::kLegacyTurnOff: case si::kLegacyRead6: case si::kLegacyCard6In: case si::kLegacyRead5:
        case si::kLegacyPunch: case si::kLegacyBackupBlock: case si::kLegacyCardMsg:
        case si::kExtBackupRead: case si::kExtSetSystemValue: case si::kExtSystemData: case si::kExtRead5:
        case si::kExtPunch: case si::kExtRead6: case si::kExtCard5In: case si::kExtCard6In: case si::kExtCardOut:
        case si::kExtCard8In: case si::kExtBatteryWrite: case si::kExtRead8: case si::kExtSetMsMode:
        case si::kExtGetMsMode: case si::kExtEraseBackup: case si::kExtSetTime: case si::kExtGetTime:
        case si::kExtSignal: case si::kExtAck:
            return true;
        default:
            return false;
    }
}

std::string FormatTraceLine(const TraceEntry& e) {
    // Times past one day wrap around. Example: 3723004 ms is formatted as 01:02:03.004.
    const int32_t ms = e.ms % 86400000;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    // The layout matches what ParseTrace checks: the stamp in columns 0 to 11, a blank, the
    // direction mark, a blank, then the hex from column 15.
    return std::string(stamp) + (e.direction == TraceDirection::ToStation ? " > " : " < ") + ToHex(e.bytes);
}

TraceWriter::TraceWriter(std::ostream& out, const Clock& clock) : out_(out), clock_(clock) {
    // The header is written and flushed before any entry, because ParseTrace rejects a file whose
    // first line is not kTraceHeader.
    out_ << kTraceHeader << "\n";
    out_.flush();
}

void TraceWriter::Write(TraceDirection direction, const Bytes& bytes) {
    const LocalDateTime t = clock_.Now();
    TraceEntry e;
    // Only the time of day is kept; line stays 0 because it is filled in only by parsing.
    e.ms = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    e.direction = direction;
    e.bytes = bytes;
    out_ << FormatTraceLine(e) << "\n";
    out_.flush();
}

std::vector<TraceEntry> ParseTrace(std::istream& in) {
    std::vector<TraceEntry> out;
    // There is one walker per direction, because lines to and from the station interleave and each
    // side's frames must be followed separately.
    FrameWalk toStation, fromStation;
    std::string s;
    int line = 0;
    bool header = false;
    while (std::getline(in, s)) {
        ++line;
        const bool cut = in.eof();  // the last line has no line end: the file was cut off while it was written
        // Removes the carriage return of CRLF line ends, so such files parse like LF files.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        if (!header) {
            if (s != kTraceHeader) Fail(line, std::string("not a station trace (the first line must be \"") +
                                                  kTraceHeader + "\")");
            header = true;
            continue;
        }
        // Blank and comment lines are skipped before the cut-off check, so a last comment line
        // without a line end is still accepted.
        if (s.empty() || s[0] == '#') continue;
        if (cut) Fail(line, "the line has no end (the trace is cut off)");
        TraceEntry e;
        e.line = line;
        e.ms = TimeOfLine(s);
        if (e.ms < 0 || s.size() < 15 || s[12] != ' ' || (s[13] != '>' && s[13] != '<') || s[14] != ' ')
            Fail(line, "expected \"HH:MM:SS.mmm > bytes\" or \"HH:MM:SS.mmm < bytes\"");
        e.direction = s[13] == '>' ? TraceDirection::ToStation : TraceDirection::FromStation;
        // Each entry must carry at least one byte; FromHex rejects an odd digit count and any
        // character that is neither hex nor blank.
        if (!FromHex(s.substr(15), e.bytes) || e.bytes.empty()) Fail(line, "damaged or missing bytes");
        (e.direction == TraceDirection::ToStation ? toStation : fromStation).Feed(e);
        out.push_back(std::move(e));
    }
    if (!header) Fail(line + 1, std::string("not a station trace (empty; the first line must be \"") + kTraceHeader +
                                    "\")");
    // These run after the loop, so a frame still open at the end of either direction raises a
    // TraceError that names its start line.
    toStation.End();
    fromStation.End();
    return out;
}

}  // namespace orv
