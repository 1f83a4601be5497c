// Card times onto the event day.
#include "tessil/card/day_time.h"

#include "common/si_records.h"

namespace orv {

// Example: kind 5 with zero 50000 (after noon) and t 10000. Since 10000 >= 50000 - 43200 = 6800,
// the result is 10000 + 43200 = 53200. For kind 8 with zero 36000, t 3600 becomes 90000.
int32_t ToDayTime(int32_t zero, int32_t t, int kind) {
    if (t == NoTime || t == -109) return t;
    if (kind > 5) return t < zero ? t + 86400 : t;
    if (t > 777750) return t;
    if (zero <= 43200) return t >= zero ? t : t + 43200;
    if (t == 0) return 86400;
    return t >= zero - 43200 ? t + 43200 : t + 86400;
}

}  // namespace orv
