// 4-byte and 8-byte punch records of kind-6 and newer cards.
#include "tessil/card/punch_record.h"

#include <algorithm>

namespace orv {

bool AllBytesAre(std::span<const uint8_t> record, uint8_t value) {
    // An empty record counts as all bytes equal, since all_of is true on an empty range.
    return std::all_of(record.begin(), record.end(), [value](uint8_t b) { return b == value; });
}

TSIPunch DecodePunch4(std::span<const uint8_t, 4> r, bool subSecond) {
    TSIPunch p;
    // Both empty markers give time NoTime, code 0 and default day fields.
    if (AllBytesAre(r, 0xEE) || AllBytesAre(r, 0xED)) {
        p.Time = NoTime;
        return p;
    }
    const uint8_t ptd = r[0], cn = r[1];
    // Day byte bits: bit 0 adds 43200 for the afternoon, bits 1-3 day of week, bits 4-5 week
    // counter, bits 6-7 high bits of the code. Example: PTD 0x41, CN 0x10, time 0x0100 gives code
    // 272 and time 43456.
    p.WeekCounter = (ptd >> 4) & 0x03;
    p.DayOfWeek = (ptd >> 1) & 0x07;
    p.Time = r[2] * 256 + r[3] + 43200 * (ptd & 0x01);
    // When the top bit of a start or finish day byte is set, CN holds 1/256 seconds and the code
    // is 0. Example: CN 0x80 gives (128 * 10) >> 8 = 5 tenths.
    if (subSecond && ptd >= 0x80) {
        p.Code = 0;
        p.Tenths = TenthsFrom256(cn);
    } else {
        p.Code = static_cast<uint16_t>(((ptd >> 6) & 0x03) * 256 + cn);
        p.Tenths = 0;
    }
    return p;
}

TSIPunch DecodePunch8(std::span<const uint8_t, 8> r) {
    TSIPunch p;
    // Bytes 1 to 3 are not read, and from byte 4 only the afternoon bit is used; the day fields
    // keep their defaults.
    p.Code = r[0];
    p.Time = r[5] * 256 + r[6] + 43200 * (r[4] & 0x01);
    p.Tenths = TenthsFrom256(r[7]);
    return p;
}

}  // namespace orv
