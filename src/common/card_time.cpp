// Card punch times onto the race day: 24-hour cards wrap at midnight, 12-hour cards are
// placed in the half-day that follows the zero time.
#include "common/card_time.h"

#include <cstdint>
#include <limits>
#include <string>

#include "common/errors.h"

namespace orv {

namespace {
constexpr int64_t kHalfDay = 43200;
constexpr int64_t kDay = 86400;

int Checked(int64_t v) {
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        throw RangeError("card time " + std::to_string(v) + " is out of range");
    return static_cast<int>(v);
}
}  // namespace

int AdjustCardTime(int zeroSeconds, int punchSeconds, uint8_t cardType) {
    const int64_t zero = zeroSeconds, t = punchSeconds;
    if (t == -1) return -1;
    if (cardType > 5) return Checked(zero > t ? t + kDay : t);
    const bool noTime = cardType == 5 && t == kNoTimeMarker;
    if (zero <= kHalfDay) {
        if (t >= zero) return noTime ? -1 : Checked(t);
        return Checked(t + kHalfDay);
    }
    if (t == 0) return static_cast<int>(kDay);
    if (t < zero - kHalfDay) return Checked(t + kDay);
    return Checked(t + kHalfDay);
}

}  // namespace orv
