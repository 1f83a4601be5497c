// Control-station backup records decoded from their bytes: dates, morning and afternoon times, sub-seconds and
// card numbers of every series.
#include <gtest/gtest.h>

#include "tessil/link/bytes.h"
#include "tessil/station/control_record.h"

namespace orv {
namespace {

// The five records cover a morning and an afternoon time, the last tenth of a day, midnight, and
// noon on a leap day, so each decoded field is checked against every case, and each failure
// message names the record by its hex.
TEST(ControlRecord, EightByteRecordsWithDate) {
    struct Case { const char* bytes; int32_t card; int year, month, day; int32_t time; uint8_t tenths; } cases[] = {
        {"20 66 C0 6B 1C 8C A0 80", 2123456, 2026, 12, 14, 36000, 5},   // 10:00:00.5
        {"02 72 D9 68 CF 31 47 34", 229401, 2026, 3, 7, 55815, 2},      // 15:30:15.2
        {"7B F4 40 FC 7F A8 BF E7", 8123456, 2063, 1, 31, 86399, 9},    // 23:59:59.9
        {"0F 42 40 00 42 00 00 00", 1000000, 2000, 1, 1, 0, 0},         // midnight
        {"07 A1 9B 60 BB 00 00 00", 500123, 2024, 2, 29, 43200, 0},     // noon
    };
    for (const auto& c : cases) {
        Bytes r;
        // ASSERT stops at a hex string that fails to parse, so the decoder, which is handed only a
        // pointer, never gets a buffer shorter than it reads.
        ASSERT_TRUE(FromHex(c.bytes, r));
        const ControlRecord d = DecodeControlRecord8(r.data());
        EXPECT_EQ(d.CardNumber, c.card) << c.bytes;
        EXPECT_EQ(d.Year, c.year) << c.bytes;
        EXPECT_EQ(d.Month, c.month) << c.bytes;
        EXPECT_EQ(d.Day, c.day) << c.bytes;
        EXPECT_EQ(d.Time, c.time) << c.bytes;
        EXPECT_EQ(d.Tenths, c.tenths) << c.bytes;
    }
}

// Six-byte records carry a card number and a time in seconds since midnight but no date; for
// example, 50000 s is 13:53:20 and 36000 s is 10:00:00.
TEST(ControlRecord, SixByteRecordsWithoutDate) {
    struct Case { const char* bytes; int32_t card; int32_t time; } cases[] = {
        {"20 66 C0 01 1A 90", 2123456, 50000},
        {"02 72 D9 00 8C A0", 229401, 36000},
    };
    for (const auto& c : cases) {
        Bytes r;
        ASSERT_TRUE(FromHex(c.bytes, r));
        const ControlRecord d = DecodeControlRecord6(r.data());
        EXPECT_EQ(d.CardNumber, c.card) << c.bytes;
        EXPECT_EQ(d.Time, c.time) << c.bytes;
        // A Year of 0 is how a record without a date shows in the decoded struct.
        EXPECT_EQ(d.Year, 0) << c.bytes;
    }
}

}  // namespace
}  // namespace orv
