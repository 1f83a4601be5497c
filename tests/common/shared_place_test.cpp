// The ranking rule shared by the speaker boards and the live standings.
#include <gtest/gtest.h>

#include <vector>

#include "common/shared_place.h"

namespace orv {
namespace {

// Minutes and seconds to hundredths: M(29, 14) is 1754 s, so 175400.
constexpr TimeValue M(int minutes, int seconds = 0) { return (minutes * 60 + seconds) * 100; }

TEST(SharedPlace, ListsInAscendingOrder) {
    struct Case {
        const char* what;
        std::vector<TimeValue> times;
        std::vector<int> places;
    } cases[] = {
        {"ties share, the next takes the count", {M(30), M(31), M(31), M(32)}, {1, 2, 2, 4}},
        {"a tie for the lead", {M(29, 14), M(29, 14), M(30)}, {1, 1, 3}},
        {"statuses and no result get none", {M(30), M(31), 4 * kStatusUnit + M(28), 3 * kStatusUnit, kNoResult},
         {1, 2, 0, 0, 0}},
        {"no time gets none and is no faster runner", {kNoTime, M(30), M(30)}, {0, 1, 1}},
        {"a zero time is ranked", {0, M(1)}, {1, 2}},
        {"empty", {}, {}},
    };
    // Equal times share a place and the next takes the count plus one (1, 2, 2, 4); times with a
    // status, kNoResult and kNoTime get 0 and are not counted.
    for (const Case& c : cases) EXPECT_EQ(SharedPlaces(c.times), c.places) << c.what;
}

TEST(SharedPlace, TimeNotInTheList) {
    const std::vector<TimeValue> finishers = {M(50), M(55), M(55), M(60), 4 * kStatusUnit + M(40), kNoResult};
    struct Case {
        TimeValue time;
        int place;
    } cases[] = {
        {M(49), 1}, {M(55), 2}, {M(58), 4}, {M(61), 5}, {4 * kStatusUnit + M(20), 0}, {kNoTime, 0},
    };
    // The place a time would take is one more than the plain finish times strictly faster: M(58)
    // is 4 after 50, 55 and 55, and a tie with M(55) is 2.
    for (const Case& c : cases) EXPECT_EQ(PlaceAmong(finishers, c.time), c.place) << c.time;
}

}  // namespace
}  // namespace orv
