// Punch matching against a course: the in-order, extra, optional and missing cases and the
// limits of a result row.
#include "common/match_punches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

struct Expect {
    int code;
    int status;
    bool inserted;  // inserted entries carry time -1
};

struct Case {
    std::string name;
    std::vector<int32_t> course;
    std::vector<int> punches;
    std::vector<Expect> entries;
    int missing;
    int status;
};

// Test names show the case's name, not the bytes of the case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

PunchList MakeList(const std::vector<int>& punches) {
    PunchList list;
    for (size_t i = 0; i < punches.size(); ++i)
        list.entries[i] = PunchEntry{static_cast<int16_t>(punches[i]), static_cast<int32_t>(1000 + i), 0};
    list.count = static_cast<int>(punches.size());
    return list;
}

class MatchPunchesTable : public ::testing::TestWithParam<Case> {};

TEST_P(MatchPunchesTable, EntriesAndOutcome) {
    const Case& c = GetParam();
    PunchList list = MakeList(c.punches);
    MatchOutcome out = MatchPunches(c.course, list);
    ASSERT_EQ(list.count, static_cast<int>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(list.entries[i].code, c.entries[i].code);
        EXPECT_EQ(list.entries[i].status, c.entries[i].status);
        if (c.entries[i].inserted) EXPECT_EQ(list.entries[i].time, -1);
        else EXPECT_GE(list.entries[i].time, 1000);
    }
    EXPECT_EQ(out.missing, c.missing);
    EXPECT_EQ(out.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchPunchesTable,
    ::testing::Values(
        Case{"MissingMiddle", {31, 32, 33}, {31, 33}, {{31, 1, false}, {32, 3, true}, {33, 1, false}}, 1, 4},
        Case{"WrongOrder", {31, 32}, {32, 31}, {{32, 4, false}, {31, 1, false}, {32, 3, true}}, 1, 4},
        Case{"OptionalSkipped", {31, -40, 32}, {31, 32}, {{31, 1, false}, {40, 2, true}, {32, 1, false}}, 0, 0},
        Case{"OptionalPunched", {31, -40, 32}, {31, 40, 32}, {{31, 1, false}, {40, 1, false}, {32, 1, false}}, 0, 0},
        Case{"ExtraAndTrailing", {31, 32}, {31, 35, 32, 36}, {{31, 1, false}, {35, 4, false}, {32, 1, false}, {36, 0, false}}, 0, 0},
        Case{"NoPunches", {31, 32, 33}, {}, {{31, 3, true}, {32, 3, true}, {33, 3, true}}, 3, 4},
        Case{"AnyCodeControl", {31, 0, 33}, {31, 77, 33}, {{31, 1, false}, {77, 1, false}, {33, 1, false}}, 0, 0},
        // A code 0 that meets the end of the card: the rest of the course is listed as
        // missing and the runner did not finish.
        Case{"WildcardAtEnd", {31, 0, 32}, {31}, {{31, 1, false}, {32, 3, true}}, 0, 3},
        Case{"EmptyCourse", {}, {31, 32}, {{31, 0, false}, {32, 0, false}}, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(MatchPunches, CardWithMoreEntriesThanARowIsCutAndNeverClean) {
    std::vector<int> punches(111, 50);
    PunchList list = MakeList(punches);
    std::vector<int32_t> course{31, 32};
    MatchOutcome out = MatchPunches(course, list);
    EXPECT_EQ(list.count, kMaxPunchEntries);
    EXPECT_EQ(out.status, 4);
    EXPECT_EQ(out.missing, 2);
}

TEST(MatchPunches, InsertionsStopAtTheRowLimit) {
    // 108 punches that are all extra: the first missing control is inserted, the list then
    // holds 109 entries and the second is inserted too; the list never exceeds 110.
    std::vector<int> punches(108, 50);
    PunchList list = MakeList(punches);
    std::vector<int32_t> course{31, 32, 33, 34};
    MatchOutcome out = MatchPunches(course, list);
    EXPECT_LE(list.count, kMaxPunchEntries);
    EXPECT_EQ(out.status, 4);
    EXPECT_EQ(out.missing, 4);
}

}  // namespace
}  // namespace orv
