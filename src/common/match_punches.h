// Matching of the punches read from a card against the controls of a course: marks every
// punch as in order, extra or not examined, inserts entries for optional and missing
// controls, and decides whether the readout is clean, a mispunch or did-not-finish.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace orv {

// Punch status of a split entry (stored in Result.c_<n>_status).
enum PunchStatus : uint8_t {
    kPunchNotExamined = 0,
    kPunchOk = 1,
    kPunchOptional = 2,  // optional control not punched, or a split added by hand
    kPunchMissing = 3,
    kPunchExtra = 4,
    kPunchUnused = 9,
};

struct PunchEntry {
    int16_t code = 0;
    int32_t time = 0;  // seconds of the card's clock; -1 = no time
    uint8_t status = kPunchNotExamined;
};

// Split entries that a result row holds.
inline constexpr int kMaxPunchEntries = 110;
// Entries the working list has room for: the punches of a card (up to 111) plus the empty
// entry after the last one.
inline constexpr int kEntryCapacity = 112;

struct PunchList {
    std::array<PunchEntry, kEntryCapacity> entries{};
    int count = 0;  // entries[count] is the empty entry after the last punch
};

struct MatchOutcome {
    int missing = 0;
    int status = 0;  // 0 OK, 3 did not finish, 4 mispunch
};

// Matches list.entries[0..count] against the course controls (a negative code is an optional
// control, 0 matches whatever punch stands at the current place). Entries are inserted for
// optional and missing controls; on return list.count is at most kMaxPunchEntries.
//
// When the matching stops before every control is handled (a code 0 matched the empty entry,
// or the list or the course reached 110), the remaining controls up to the next code 0 are
// appended as missing entries while room is left; positive codes count as a missing run. A
// course or card too large for a result row (110 or more) can never be confirmed clean:
// positive controls that could not be handled make the readout a mispunch.
MatchOutcome MatchPunches(std::span<const int32_t> controls, PunchList& list);

}  // namespace orv
