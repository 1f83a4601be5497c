/*
 * Reads the leading integer of a text and ignores whatever follows it; the 32-bit form clamps the
 * 64-bit result to its range.
 */
#include "common/lenient_int.h"

#include <limits>

namespace orv {

int64_t LenientInt64(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Once value reaches kMax, later digits are skipped, so value * 10 + 9 can never overflow;
    // longer digit strings stay near kMax instead of wrapping.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 10 - 10;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < kMax) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

int32_t LenientInt(std::string_view text) {
    const int64_t v = LenientInt64(text);
    // Example: "3000000000" gives 2147483647, and "-3000000000" gives the 32-bit minimum.
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace orv
