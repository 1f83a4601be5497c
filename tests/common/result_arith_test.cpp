// Arithmetic on TimeValues and the mapping of card times onto the race day.
#include <gtest/gtest.h>

#include <climits>

#include "common/res_common.h"

namespace orv {
namespace {

TEST(AddTimes, Cases) {
    const struct { TimeValue a, b, sum; } cases[] = {
        {100000000, 5, 100000005},   // exactly 100000000 counts as a plain time
        {100000001, 5, 100000001},
        {5, 300000000, 300000000},
        {400000000, 300000000, 400000000},
        {-1, 5, -1},
        {5, -1, -1},
        {6000, 12000, 18000},
    };
    for (const auto& c : cases) EXPECT_EQ(AddTimes(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST(AddTimeOfDay, WrapsOnceAtMidnight) {
    EXPECT_EQ(AddTimeOfDay(8000000, 640000), 0);
    EXPECT_EQ(AddTimeOfDay(8000000, 700000), 60000);
    EXPECT_EQ(AddTimeOfDay(100, -200), -100);
    EXPECT_EQ(AddTimeOfDay(-1, 100), -1);
    EXPECT_EQ(AddTimeOfDay(100000001, 100), -1);
    EXPECT_EQ(AddTimeOfDay(100000000, 0), 100000000 - kHundredthsPerDay);
    EXPECT_THROW(AddTimeOfDay(100000000, INT_MAX), RangeError);  // unreachable in use, but never wraps silently
}

TEST(AddDayTotal, Cases) {
    const struct { TimeValue total, day, result; } cases[] = {
        {12000, 400000000, 600000000},          // mispunch: disqualified, no time
        {-1, 5000, 900000000},
        {5000, -1, 900000000},
        {700000000, 700000000, 700000000},
        {700000000, 5000, 300000000},
        {900000000, 600000000, 900000000},     // no result wins
        {600005000, 5000, 600000000},
        {300001000, 200005000, 300000000},
        {12000, 5000, 17000},
    };
    for (const auto& c : cases) {
        TimeValue total = c.total;
        AddDayTotal(total, c.day);
        EXPECT_EQ(total, c.result) << c.total << " + " << c.day;
    }
}

TEST(ComputeResult, Cases) {
    const struct { int start, finish, penalty, status, maxSec; TimeValue result; int time, statusOut; } cases[] = {
        {1000, 500, 0, 0, 0, -500, -500, 0},
        {700000000, 5000, 0, 0, 0, -1, -1, 0},
        {-1, 5000, 0, 9, 0, -1, -1, 9},                  // status unchanged without a time
        {1000, -1, 0, 4, 0, -1, -1, 4},
        {1000, 7000, 0, 9, 0, 6000, 6000, 0},            // no result yet becomes OK
        {1000, 7000, 500, 0, 0, 6500, 6000, 0},
        {1000, 7000, -500, 0, 0, 6000, 6000, 0},         // negative penalty ignored
        {0, 7000, 0, 0, 60, 500007000, 7000, 5},         // over 60 s: over time
        {0, 6000, 0, 0, 60, 6000, 6000, 0},              // exactly the maximum
        {0, 7000, 0, 4, 60, 400007000, 7000, 4},         // only an OK status becomes OT
        {0, 7000, 0, 2, 0, 200007000, 7000, 2},
    };
    for (const auto& c : cases) {
        int status = c.status, time = 12345;
        EXPECT_EQ(ComputeResult(c.start, c.finish, c.penalty, status, c.maxSec, time), c.result) << c.start;
        EXPECT_EQ(time, c.time) << c.start;
        EXPECT_EQ(status, c.statusOut) << c.start;
    }
}

TEST(ComputeResult, OverflowIsAnError) {
    int status = 0, time = 0;
    EXPECT_THROW(ComputeResult(-2000000000, 2000000000, 0, status, 0, time), RangeError);
    status = 9, time = 77;
    EXPECT_THROW(ComputeResult(0, 2000000000, 1000000000, status, 0, time), RangeError);
    EXPECT_EQ(status, 9);  // untouched on failure
    EXPECT_EQ(time, 77);
    status = 6;
    EXPECT_THROW(ComputeResult(0, 2000000000, 0, status, 0, time), RangeError);
    status = 0;
    EXPECT_THROW(ComputeResult(0, 2147483000, 1000, status, 0, time), RangeError);
    status = 0;  // a huge maximum time does not overflow the comparison
    EXPECT_EQ(ComputeResult(0, 7000, 0, status, INT_MAX, time), 7000);
}

TEST(AdjustCardTime, Cases) {
    const struct { int zero, t; uint8_t type; int result; } cases[] = {
        {36000, 3600, 5, 46800},     // 1 p.m. on a 12-hour card, 10 a.m. zero time
        {36000, 3600, 8, 90000},     // after midnight on a 24-hour card
        {36000, 40000, 8, 40000},
        {36000, -1, 5, -1},
        {36000, -1, 8, -1},
        {36000, 40000, 5, 40000},
        {36000, 61166, 5, -1},       // empty time field of a type-5 card
        {36000, 61166, 4, 61166},    // other 12-hour cards: an ordinary value
        {43200, 43200, 2, 43200},
        {50000, 0, 5, 86400},        // afternoon zero time
        {50000, 3000, 5, 89400},     // before zero - 12 h: after midnight
        {50000, 10000, 5, 53200},
        {50000, 61166, 5, 104366},   // the marker is mapped like any value here
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustCardTime(c.zero, c.t, c.type), c.result) << c.zero << " " << c.t << " type " << int(c.type);
}

TEST(TimeValue, StatusDigit) {
    EXPECT_EQ(StatusOf(kNoResult), 9);
    EXPECT_EQ(StatusOf(kDidNotStart), 7);
    EXPECT_EQ(StatusOf(kMaxPlainTime), 0);
    EXPECT_EQ(TimePartOf(400012345), 12345);
    EXPECT_FALSE(HasStatus(kMaxPlainTime));
    EXPECT_TRUE(HasStatus(kStatusUnit));
}

}  // namespace
}  // namespace orv
