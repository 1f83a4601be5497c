// Decoding of control-station backup records.
#include "tessil/station/control_record.h"

#include "tessil/station/sportident_data.h"

namespace orv {

// For example, r[3]=0x61 and r[4]=0x9B give year 2024, month 6, day 13 and the afternoon bit,
// adding 43200 s. r[7]*10>>8 maps 0..255 to tenths 0..9.
ControlRecord DecodeControlRecord8(const uint8_t* r) {
    ControlRecord c;
    c.CardNumber = PunchCardNumber(r[0], static_cast<uint16_t>(r[1] << 8 | r[2]));
    c.Year = 2000 + (r[3] >> 2);
    c.Month = (r[3] & 0x03) << 2 | r[4] >> 6;
    c.Day = (r[4] >> 1) & 0x1F;
    c.Time = (r[5] << 8 | r[6]) + 43200 * (r[4] & 1);
    c.Tenths = static_cast<uint8_t>((r[7] * 10) >> 8);
    return c;
}

// Year, Month, Day and Tenths stay 0. Only bit 0 of r[3] is used, to add the half day.
ControlRecord DecodeControlRecord6(const uint8_t* r) {
    ControlRecord c;
    c.CardNumber = PunchCardNumber(r[0], static_cast<uint16_t>(r[1] << 8 | r[2]));
    c.Time = (r[4] << 8 | r[5]) + 43200 * (r[3] & 1);
    return c;
}

}  // namespace orv
