// Card times (whole seconds after midnight) as clock and minute texts and back, and the
// plausibility rule for card numbers. Special values: 777750 prints as stars, -109 as
// dashes, NoTime and out-of-range values as question marks; ParseClock returns 777775
// for a placeholder text.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv {

// Card time values with a meaning of their own in texts.
inline constexpr int32_t kStarsTime = 777750;        // "**:**:**"
inline constexpr int32_t kDashesTime = -109;         // "--:--:--"
inline constexpr int32_t kDashesMinSecTime = 777768; // "--:--" in minute form
inline constexpr int32_t kPlaceholderTime = 777775;  // what ParseClock gives for a placeholder
inline constexpr int32_t kOneWeek = 604800;

// A clock text with a part that is not a number.
class ClockTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "HH:MM:SS", plus "." and the tenths when tenths >= 0 (pass -1 for none). Hours are not
// reduced to 24; t above one week is reduced by one week first.
std::string FormatClock(int tenths, double t);

// "MM:SS" with 2, 3 or 4 (or more) minute digits.
std::string FormatMinSec(int32_t t);

struct ParsedClock {
    bool ok = false;
    int32_t seconds = 0;  // kPlaceholderTime on failure
    int tenths = -1;      // -1 when the text has none
};

// Reads "HH:MM:SS", "H:MM:SS", "HHH:MM:SS" or "HH:MM:SS.T" (trimmed). Placeholder texts
// ("", "**:**:**", "NA", "??:??:??", "--:--:--", "DNS") give ok = false. Throws
// ClockTextError when a part is not a number.
ParsedClock ParseClock(std::string_view text);

// Minutes without leading zeros, ":" and two-digit seconds; with withSign the text starts
// with "+" or "-" and t is truncated, otherwise t is rounded.
std::string FormatSignedMinSec(bool withSign, double t);

// Plausibility of a card number for a card kind.
bool IsValidCardNumber(int kind, int64_t number);

}  // namespace orv
