// The relay board: places after each leg, the two-row board, pushes read as leg + team.
#include <gtest/gtest.h>

#include "vocamo/model/relay_board.h"
#include "vocamo/model/speaker_time.h"

namespace orv {
namespace {

// Times are in hundredths of a second, so one minute is 6000 and M(61) = 366000, which the board
// shows as 01:01:00.
constexpr TimeValue M(int minutes) { return minutes * 6000; }

// Fills legs from index 1 and keeps a running total; a team whose later leg is kNoResult still has
// legsDone set by its last leg with a time, so {M(25), kNoResult} gives legsDone 1.
tVoistkTulemus Team(int number, std::vector<TimeValue> legTimes) {
    tVoistkTulemus t;
    t.number = number;
    t.teamName = "Team " + std::to_string(number);
    t.secondName = "Club";
    t.zeroTime = 3600000;
    TimeValue sum = 0;
    for (size_t i = 0; i < legTimes.size(); ++i) {
        tEtapp& leg = t.legs[i + 1];
        leg.legTime = legTimes[i];
        leg.runner = "R" + std::to_string(i + 1);
        // The first leg starts the total, and later legs are added with StatusAdd rather than
        // plain + so their values go through its rules.
        sum = i == 0 ? legTimes[i] : StatusAdd(sum, legTimes[i]);
        leg.afterLeg = sum;
        leg.overallAfterLeg = sum;
        if (legTimes[i] < kNoResult) t.legsDone = static_cast<int>(i + 1);
    }
    t.timeToday = sum;
    t.overallTime = sum;
    return t;
}

// Totals are 101: 30+40 = 70 min, 103: 31+30 = 61 min, and 102 has no leg 2, so the order is 103,
// 101, 102. Team 103's 31 min is third on leg 1 after 25 and 30, and 102's 25 min is first. Each
// team takes two rows, so there are six. Team 101 is 70 − 61 = 9 minutes behind.
TEST(RelayBoard, PlacesAfterEachLegAndBoardRows) {
    RelayBoard board("M21", {0, 3600000, false});
    board.Load({Team(101, {M(30), M(40)}), Team(102, {M(25), kNoResult}), Team(103, {M(31), M(30)})});
    ASSERT_EQ(board.Legs(), 2);
    const auto& teams = board.Teams();
    EXPECT_EQ(teams[0].number, 103);  // 61 min after leg 2
    EXPECT_EQ(teams[1].number, 101);
    EXPECT_EQ(teams[0].legs[1].legPlace, 3);
    EXPECT_EQ(teams[2].legs[1].legPlace, 1);
    EXPECT_EQ(teams[2].legs[2].placeAfterLeg, 9999);
    const auto rows = board.Rows(RelayMode::Sum);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].cells[2], "  1.");
    EXPECT_EQ(rows[0].cells[4], "01:01:00");
    EXPECT_EQ(rows[0].cells[5], "01:01:00 ");   // leg 2 first
    EXPECT_EQ(rows[2].cells.back(), "+009:00");  // behind the first, format code 10
    EXPECT_EQ(rows[1].cells[5], "   1/  1 ");
    EXPECT_EQ(rows[5].cells[5], "  --/ -- ");
    EXPECT_EQ(board.Headers()[5], "2. etapp");
    EXPECT_EQ(board.Rows(RelayMode::Leg)[0].cells[5], "00:30:00 ");
}

// In the pushed number, the first digit is the leg and the rest is the team. For 2105 at zero + 62
// min, leg 2 becomes 62 − 30 = 32 min, and the later 3105 at zero + 90 gives 90 − 62 = 28 min.
TEST(RelayBoard, PushIsLegDigitThenTeamNumber) {
    RelayBoard board("M21", {0, 3600000, false});
    board.Load({Team(105, {M(30), kNoResult, kNoResult}), Team(106, {4 * kStatusUnit, kNoResult})});
    EXPECT_FALSE(board.ApplyPush(-2, 5, 3600000 + M(60)));       // one character
    EXPECT_FALSE(board.ApplyPush(-2, 2106, 3600000 + M(60)));    // leg 1 has a status
    EXPECT_FALSE(board.ApplyPush(-2, 2999, 3600000 + M(60)));    // no such team
    ASSERT_TRUE(board.ApplyPush(-2, 2105, 3600000 + M(62)));
    const auto& t = board.Teams().front();
    EXPECT_EQ(t.number, 105);
    EXPECT_EQ(t.legs[2].legTime, M(32));  // leg 1 was loaded: it ended at zero + 30 min
    EXPECT_EQ(t.legs[2].afterLeg, M(62));
    EXPECT_EQ(t.rowMark, "OK");
    ASSERT_TRUE(board.ApplyPush(-1, 3105, 3600000 + M(90)));
    EXPECT_EQ(board.Teams().front().legs[3].legTime, M(28));
    EXPECT_EQ(board.Teams().front().rowMark, "F");
    EXPECT_EQ(board.TeamInfo(105)[0], "105--M21");
    EXPECT_TRUE(board.TeamInfo(999).empty());
}

// Team i runs leg 1 in 30 min plus i hundredths, so team 100 leads. Only at 101 teams do the place
// fields grow from two characters to three.
TEST(RelayBoard, HundredAndOneTeamsWidenTotalsModePlaces) {
    for (int count : {100, 101}) {
        RelayBoard board("M21", {0, 3600000, true});
        std::vector<tVoistkTulemus> teams;
        for (int i = 0; i < count; ++i) teams.push_back(Team(100 + i, {M(30) + i}));
        board.Load(teams);
        const auto rows = board.Rows(RelayMode::Sum);
        EXPECT_EQ(rows[1].cells[6], count == 101 ? "  1/  1/  1" : " 1/ 1/ 1") << count;
    }
}

// Team 102's 29 min beats 101's 30 min, so 102 heads the totals list.
TEST(RelayBoard, ListsStopAtAStatusWithoutTime) {
    RelayBoard board("M21", {0, 3600000, false});
    board.Load({Team(101, {M(30)}), Team(102, {M(29)})});
    const auto lines = board.TotalsLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "  1. Team 102             00:29:00 ");
    EXPECT_EQ(board.StartList()[1], "     R1/");
}

}  // namespace
}  // namespace orv
