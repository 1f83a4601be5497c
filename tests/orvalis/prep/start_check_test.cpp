// The start-list checker on a crafted event: each kind of finding once, and a clean day.
#include "orvalis/prep/start_check.h"
#include "prep_fixture.h"

namespace orv {
namespace {

using test::PrepTest;

std::vector<std::string> TextsOf(const std::vector<StartFinding>& f, StartFindingKind kind) {
    std::vector<std::string> out;
    for (const StartFinding& x : f)
        if (x.kind == kind) out.push_back(x.text);
    return out;
}

TEST_F(PrepTest, CheckerFindsWhatACraftedEventHides) {
    AddCourse(1001, 1, {31, 32});
    AddCourse(1002, 1, {31, 40});      // same start and first control as 1001
    AddCourse(1003, 1, {55}, 2);       // another start
    AddClass("H21", {1001}, 0, 60);    // planned 0:00:00, one a minute
    AddClass("D21", {1002}, 0, 60);
    AddClass("H35", {1003}, 0, 60);
    const RunnerRow h1 = AddRunner("H21", "OK Ilves", 0, "X", 101, "5001");
    const RunnerRow h2 = AddRunner("H21", "ok ilves", 0, "X", 102, "5002");
    const RunnerRow h3 = AddRunner("H21", "SK", 0, "X", 103, "5003");
    const RunnerRow d1 = AddRunner("D21", "SK", 0, "X", 201, "5001");   // chip of h1
    const RunnerRow d2 = AddRunner("D21", "TT", 0, "X", 102, "RENT");   // number of h2
    const RunnerRow d3 = AddRunner("D21", "TT", 0, "X", 203, "rent");
    const RunnerRow x1 = AddRunner("H35", "OK Ilves", 0, "X", 301, "");
    const RunnerRow dns = AddRunner("H35", "OK Ilves", 0, "0", 101, "5003");  // not starting: not counted
    SetStart(h1, 0);
    SetStart(h2, 6000);
    SetStart(h3, 12000);
    SetStart(d1, 6000);     // same minute as h2 from the same start and first control
    SetStart(d2, 60000);    // outside D21's planned 0:00:00-0:02:00
    // d3 has no start time
    SetStart(x1, 0);        // same minute as h1, other start: fine
    (void)dns;
    const auto f = CheckStarts(Data(), 1);
    EXPECT_EQ(TextsOf(f, StartFindingKind::ClubInARow),
              std::vector<std::string>{"H21: R1 H21 and R2 H21 of OK Ilves start one after the other (00:00:00, 00:01:00)"});
    EXPECT_EQ(TextsOf(f, StartFindingKind::SameMinute),
              std::vector<std::string>{"D21 and H21 (start 1, first control 31) have starters in the same minute 00:01"});
    EXPECT_EQ(TextsOf(f, StartFindingKind::NoStartTime), std::vector<std::string>{"D21: R6 D21 has no start time"});
    EXPECT_EQ(TextsOf(f, StartFindingKind::OutsideWindow),
              std::vector<std::string>{"D21: R5 D21 starts at 00:10:00, outside the planned 00:00:00-00:02:00"});
    EXPECT_EQ(TextsOf(f, StartFindingKind::DuplicateChip),
              std::vector<std::string>{"chip 5001 is carried by 2 starters: R4 D21 (D21), R1 H21 (H21)"});
    EXPECT_EQ(TextsOf(f, StartFindingKind::DuplicateNumber),
              std::vector<std::string>{"number 102 is worn by 2 starters: R5 D21 (D21), R2 H21 (H21)"});
    EXPECT_EQ(f.size(), 6u);
}

TEST_F(PrepTest, CheckerIsQuietOnAGoodStartList) {
    AddCourse(1001, 1, {31});
    AddClass("H21", {1001}, 600, 60);
    const RunnerRow a = AddRunner("H21", "OK", 0, "X", 1, "11");
    const RunnerRow b = AddRunner("H21", "SK", 0, "X", 2, "12");
    const RunnerRow c = AddRunner("H21", "OK", 0, "X", 3, "RENT");
    AddRunner("H21", "OK", 0, "0X", 4, "11");  // not starting on day 1
    SetStart(a, 60000);
    SetStart(b, 66000);
    SetStart(c, 72000);
    EXPECT_TRUE(CheckStarts(Data(), 1).empty());
}

}  // namespace
}  // namespace orv
