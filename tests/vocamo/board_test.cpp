// The class board: time texts, sorting and places, totals over days, the running board with
// would-be places and time left, the timer tick, pushes and the split chart.
#include <gtest/gtest.h>

#include <algorithm>

#include "vocamo/model/class_board.h"
#include "vocamo/model/speaker_order.h"
#include "vocamo/model/speaker_time.h"

namespace orv {
namespace {

constexpr TimeValue H(int h, int m = 0, int s = 0) { return (h * 3600 + m * 60 + s) * 100; }

tIndivTulemus Runner(int number, TimeValue start, TimeValue total, std::string name = "") {
    tIndivTulemus e;
    e.number = number;
    e.name = name.empty() ? "Runner " + std::to_string(number) : name;
    e.club = "Club";
    e.start = start;
    e.startText = ClockText(start, 0);
    e.total = total;
    e.totalText = ResultText(total, 0);
    e.readoutMark = true;
    return e;
}

TEST(SpeakerTime, Texts) {
    EXPECT_EQ(ResultText(kNoResult, 0), "NA");
    EXPECT_EQ(ResultText(2 * kStatusUnit + H(0, 30), 1), "00:30:00.0*");
    EXPECT_EQ(ResultText(4 * kStatusUnit, 0), "MP");
    EXPECT_EQ(ResultText(H(1, 2, 3) + 45, 2), "01:02:03.45");
    EXPECT_EQ(ShortText(H(1, 5, 7)), "65:07");
    EXPECT_EQ(ShortText(-5), "");
    EXPECT_EQ(TimeBehind(kDidNotStart, 5), kNoTime);
    EXPECT_EQ(StatusAdd(3 * kStatusUnit, 7 * kStatusUnit), 3 * kStatusUnit);
    EXPECT_EQ(StatusAdd(7 * kStatusUnit, 7 * kStatusUnit), 7 * kStatusUnit);
    EXPECT_EQ(StatusAdd(4 * kStatusUnit, 100), 6 * kStatusUnit);
    EXPECT_EQ(StatusAdd(kNoTime, 100), kNoResult);
    EXPECT_EQ(CappedAdd(H(10), kNoResult), kNoResult);
    EXPECT_EQ(Left("Jüri Õunapuu-Kask", 8), "Jüri Õun");
    EXPECT_EQ(Right("ä", 3), "  ä");
}

TEST(SpeakerTime, ServerClockAfterMidnightFollowsTheEvening) {
    FixedClock clock(LocalDateTime{2026, 6, 14, 0, 9, 0, 0});
    EXPECT_EQ(ServerNow(clock, 60), H(24, 10));
    clock.Set(LocalDateTime{2026, 6, 14, 12, 0, 0, 0});
    EXPECT_EQ(ServerNow(clock, -90), H(11, 58, 30));
}

TEST(BoardMayRun, EveningAndMorningRules) {
    struct Case {
        TimeValue zero, now;
        bool runs;
    } cases[] = {
        {H(10), H(9, 59), false},
        {H(23, 30), H(24, 10), true},
        {H(21), H(22, 30), true},
        {H(1), H(22, 30), false},
        {H(10), H(12), true},
    };
    for (const auto& c : cases) EXPECT_EQ(BoardMayRun(c.now, c.zero), c.runs) << c.zero << " " << c.now;
}

TEST(Ordering, EqualTotalsShareAPlaceAndNoResultStaysBehind) {
    ClassBoard board("H21", {1, 0, H(10)}, {});
    board.Load({Runner(1, H(10), kNoResult), Runner(2, H(10), H(1)), Runner(3, H(10), H(1)),
                Runner(4, H(10), H(0, 50)), Runner(5, H(10), 4 * kStatusUnit)},
               {});
    board.Refresh(H(12));
    const auto& r = board.Results();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].substr(0, 4), "  1.");
    EXPECT_NE(r[0].find("Runner 4"), std::string::npos);
    EXPECT_EQ(r[1].substr(0, 4), "  2.");
    EXPECT_EQ(r[2].substr(0, 4), "  2.");  // the same time: the same place
    EXPECT_NE(r[2].find("00:10:00"), std::string::npos);  // behind the winner
    EXPECT_EQ(r[3].substr(0, 5), "     ");               // with a status: no place
    EXPECT_NE(r[3].find("MP"), std::string::npos);
    EXPECT_FALSE(board.Complete());
    EXPECT_EQ(board.Entries().back().number, 1);  // no result yet: last
}

// A total of 0 (a finish entered equal to the start) or -1, and a total over days of 0 (a runner
// without a line on day 1), are no results: they go behind every result and take no place from it.
TEST(Ordering, NoResultKeysNeverHoldBackTheResultsBehindThem) {
    ClassBoard today("H21", {1, 0, H(10)}, {});
    today.Load({Runner(1, H(10), 0), Runner(2, H(10), H(1)), Runner(3, H(10), kNoTime), Runner(4, H(10), H(0, 50)),
                Runner(5, H(10), kNoResult)},
               {});
    today.Refresh(H(12));
    ASSERT_EQ(today.Results().size(), 2u);
    EXPECT_EQ(today.Results()[0].substr(0, 4), "  1.");
    EXPECT_NE(today.Results()[0].find("Runner 4"), std::string::npos);
    EXPECT_EQ(today.Results()[1].substr(0, 4), "  2.");
    EXPECT_NE(today.Results()[1].find("00:10:00"), std::string::npos);  // behind the winner, not behind 0

    ClassBoard days("H21", {2, 0, H(10)}, {});
    std::vector<tSummaTulemus> sums(2);
    sums[0] = {1, H(1), 0, "", false, 1};
    sums[1] = {3, H(1), 0, "", false, 1};
    days.Load({Runner(1, H(10), H(1)), Runner(2, H(10), H(1)), Runner(3, H(10), H(0, 30))}, sums);
    days.Refresh(H(12));
    ASSERT_GE(days.Totals().size(), 2u);
    EXPECT_EQ(days.Totals()[0].substr(0, 4), "  1.");
    EXPECT_NE(days.Totals()[0].find("Runner 3"), std::string::npos);
    EXPECT_EQ(days.Totals()[1].substr(0, 4), "  2.");
    EXPECT_NE(days.Totals()[1].find("Runner 1"), std::string::npos);
}

TEST(Ordering, TotalsOverDays) {
    std::vector<tIndivTulemus> entries = {Runner(1, H(10), H(1)), Runner(2, H(10), H(1)), Runner(3, H(10), H(1))};
    std::vector<tSummaTulemus> sums(2);
    sums[0] = {1, H(2), 0, "", false, 2};
    sums[1] = {2, H(2), 0, "", false, 1};  // day 3, a result line on one earlier day only
    ComputeTotalsOverDays(entries, sums, 3, 0);
    EXPECT_EQ(entries[0].totalOverDays, H(3));
    EXPECT_EQ(entries[1].totalOverDays, 3 * kStatusUnit);
    EXPECT_EQ(entries[2].totalOverDays, 0);  // no record: unchanged
    EXPECT_EQ(sums[0].totalOverDaysText, "03:00:00");
}

// Two runners with 29:14 behind the winner are "2., 2., 4." on every list of the board, as on
// the result lists; the totals over days rank the same way.
TEST(Ordering, TiesShareAPlaceOnEveryList) {
    ClassBoard board("W16", {2, 0, H(10)}, {false, 8});
    std::vector<tSummaTulemus> sums(4);
    for (int i = 0; i < 4; ++i) sums[static_cast<size_t>(i)] = {i + 1, H(0, 30), 0, "", false, 1};
    board.Load({Runner(1, H(10), H(0, 28)), Runner(2, H(10), H(0, 29, 14)), Runner(3, H(10), H(0, 29, 14)),
                Runner(4, H(10), H(0, 31))},
               sums);
    board.Refresh(H(12));
    const std::vector<std::string> places = {"  1.", "  2.", "  2.", "  4."};
    for (const auto* list : {&board.Results(), &board.BestFinishers(), &board.Totals()}) {
        ASSERT_EQ(list->size(), places.size());
        for (size_t i = 0; i < places.size(); ++i) EXPECT_EQ((*list)[i].substr(0, 4), places[i]) << (*list)[i];
    }
}

class RunningBoard : public ::testing::Test {
protected:
    // Four finishers (50, 55, 60, 70 minutes) and three on the course.
    RunningBoard() : board_("H21", {1, 0, H(10)}, {false, 8}) {
        board_.Load({Runner(1, H(10), H(0, 50)), Runner(2, H(10, 1), H(0, 55)), Runner(3, H(10, 2), H(1)),
                     Runner(4, H(10, 3), H(1, 10)), Runner(5, H(11), kNoResult), Runner(6, H(10, 30), kNoResult),
                     Runner(7, H(13), kNoResult)},
                    {});
        board_.BuildStartList();
        board_.Refresh(H(11, 58));
    }
    const BoardRow* Row(int number) const {
        for (const auto& r : board_.Rows())
            if (r.number == number) return &r;
        return nullptr;
    }
    ClassBoard board_;
};

TEST_F(RunningBoard, BestFinishersAndLeaderTime) {
    EXPECT_EQ(board_.BestFinishers().size(), 4u);
    EXPECT_EQ(board_.LastLeaderTime(), H(1, 10));
    EXPECT_EQ(board_.StartList().size(), 7u);
    EXPECT_EQ(board_.StartList()[0], " 10:00:00 (  1) Runner 1             Club           ");
}

TEST_F(RunningBoard, OnCourseRunnerGetsWouldBePlaceBehindAndTimeLeft) {
    // Runner 5 started 11:00; at 11:58 it has run 58 minutes: faster than the third, slower than the second.
    ASSERT_EQ(board_.Rows().size(), 2u);  // runner 7 has not started
    const BoardRow* r = Row(5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->place, 3);
    EXPECT_EQ(r->behind, "08:00");
    EXPECT_EQ(r->timeLeft, "02:00");
    const BoardRow* slow = Row(6);  // 88 minutes: behind every finisher
    EXPECT_EQ(slow->place, 5);
    EXPECT_EQ(slow->timeLeft, "");
    EXPECT_EQ(board_.InForest(H(11, 58)), 2);
    const auto cells = RowCells(*r, 0, false);
    EXPECT_EQ(cells[2], "00:58:00");
    EXPECT_EQ(cells[3], "11:00:00");
}

TEST_F(RunningBoard, TickMovesRunningTimesAndPlaces) {
    ASSERT_TRUE(board_.Tick(H(12, 1)));  // 61 minutes: now fourth
    const BoardRow* r = Row(5);
    EXPECT_EQ(r->shown, H(1, 1));
    EXPECT_EQ(r->place, 4);
    EXPECT_EQ(r->timeLeft, "09:00");
}

TEST_F(RunningBoard, PushMovesTheRunnerToTheResults) {
    EXPECT_FALSE(board_.ApplyPush(-2, 99, H(0, 40), 0, H(11, 58)));  // another class
    ASSERT_TRUE(board_.ApplyPush(-2, 5, H(0, 57), 0, H(11, 58)));
    const BoardRow* r = Row(5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mark, "OK");
    EXPECT_EQ(board_.Rows().front().number, 5);  // marked rows first
    EXPECT_EQ(r->place, 3);
    EXPECT_EQ(r->timeLeft, "");
    ASSERT_EQ(board_.Results().size(), 5u);
    EXPECT_NE(board_.Results()[2].find("Runner 5"), std::string::npos);
    EXPECT_EQ(board_.Results()[2].substr(0, 4), "  3.");
    // A readout with a mispunch is no time, and a time entered by hand marks "F".
    ASSERT_TRUE(board_.ApplyPush(-2, 6, H(1, 20), 4, H(11, 58)));
    EXPECT_EQ(Row(6)->mark, "OK");
    EXPECT_EQ(Row(6)->place, 0);  // a mispunch has no place
    EXPECT_EQ(RowCells(*Row(6), 0, false)[1], "   ");
    EXPECT_EQ(Row(6)->behind, "");
    EXPECT_NE(board_.Results().back().find("MP"), std::string::npos);
    ASSERT_TRUE(board_.ApplyPush(-1, 6, H(1, 20), 0, H(11, 58)));
    EXPECT_EQ(Row(6)->mark, "F");
}

// The secretariat takes a "did not start" back: the server sends "Z 8;-1;-2;9" (no time, status 9).
// The runner has no result again, and the finishers after it keep their places.
TEST(ClassBoardPush, NoTimeFromThePushIsNoResultYet) {
    ClassBoard board("H21", {1, 0, H(10)}, {false, 8});
    board.Load({Runner(1, H(10), H(0, 50)), Runner(2, H(10, 1), H(0, 55)), Runner(3, H(10, 2), H(1)),
                Runner(4, H(10, 3), H(1, 10)), Runner(8, H(10, 4), 7 * kStatusUnit), Runner(5, H(11), kNoResult)},
               {});
    board.BuildStartList();
    board.Refresh(H(11, 58));
    ASSERT_TRUE(board.ApplyPush(-2, 8, kNoTime, 9, H(11, 58)));
    ASSERT_TRUE(board.ApplyPush(-2, 5, H(0, 57), 0, H(11, 58)));
    const auto back = std::find_if(board.Entries().begin(), board.Entries().end(),
                                   [](const tIndivTulemus& e) { return e.number == 8; });
    ASSERT_NE(back, board.Entries().end());
    EXPECT_EQ(back->total, kNoResult);
    const std::vector<std::string> places = {"  1.", "  2.", "  3.", "  4.", "  5."};
    ASSERT_EQ(board.Results().size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) EXPECT_EQ(board.Results()[i].substr(0, 4), places[i]) << board.Results()[i];
    EXPECT_NE(board.Results()[4].find("Runner 4"), std::string::npos);
    // By hand, a time that is no time is no result either.
    ASSERT_TRUE(board.ApplyPush(-1, 4, kNoTime, 0, H(11, 58)));
    EXPECT_EQ(board.Results().size(), 4u);
    EXPECT_EQ(board.Results()[3].substr(0, 4), "  4.");
}

// A readout with the second finisher's time ties with it: both second, the next fourth.
TEST_F(RunningBoard, PushedTieSharesThePlace) {
    ASSERT_TRUE(board_.ApplyPush(-2, 5, H(0, 55), 0, H(11, 58)));
    EXPECT_EQ(Row(5)->place, 2);
    EXPECT_EQ(Row(5)->behind, "05:00");
    ASSERT_GE(board_.Results().size(), 4u);
    EXPECT_EQ(board_.Results()[1].substr(0, 4), "  2.");
    EXPECT_EQ(board_.Results()[2].substr(0, 4), "  2.");
    EXPECT_EQ(board_.Results()[3].substr(0, 4), "  4.");
}

TEST_F(RunningBoard, StartEnteredByHandMovesTheStartOnly) {
    ASSERT_TRUE(board_.ApplyPush(-3, 6, H(0, 40), 0, H(11, 58)));
    EXPECT_EQ(Row(6)->start, H(10, 40));
    EXPECT_EQ(Row(6)->mark, "");
    EXPECT_EQ(Row(6)->shown, H(1, 18));
}

// The secretariat corrects the start of a finisher: the server stores the result again from it
// (finish - start + penalty), so the shown result and the places follow.
TEST_F(RunningBoard, StartEnteredByHandForAFinisherMovesItsResult) {
    // Runner 4 (start 10:03, 70 minutes) really started at 10:25: 48 minutes, now the winner.
    ASSERT_TRUE(board_.ApplyPush(-3, 4, H(0, 25), 0, H(11, 58)));
    ASSERT_FALSE(board_.Results().empty());
    EXPECT_NE(board_.Results()[0].find("Runner 4"), std::string::npos) << board_.Results()[0];
    EXPECT_NE(board_.Results()[0].find("00:48:00"), std::string::npos) << board_.Results()[0];
    EXPECT_EQ(board_.Results()[1].substr(0, 4), "  2.");
}

TEST_F(RunningBoard, CompleteBoardEmptiesAndStopsTheTimer) {
    board_.ApplyPush(-2, 5, H(0, 57), 0, H(11, 58));
    board_.ApplyPush(-2, 6, H(1, 30), 0, H(11, 58));
    board_.ApplyPush(-2, 7, H(1, 30), 0, H(11, 58));
    EXPECT_FALSE(board_.Complete());  // decided at the next load: the marks stay until then
    EXPECT_EQ(board_.Rows().size(), 2u);
    board_.Refresh(H(12));
    EXPECT_TRUE(board_.Complete());
    EXPECT_FALSE(board_.Tick(H(12)));
    EXPECT_TRUE(board_.Rows().empty());
    EXPECT_FALSE(board_.ApplyPush(-2, 7, H(1), 0, H(12)));
}

TEST(ClassBoardChart, BestFiveLinesInEachMode) {
    ClassBoard board("H21", {1, 0, H(10)}, {});
    auto a = Runner(1, H(10), H(0, 30));
    auto b = Runner(2, H(10, 10), H(0, 32));
    a.splits[1] = 36000 + 600;
    a.splits[2] = 36000 + 1800;
    a.splitCount = 2;
    b.splits[1] = 36600 + 500;
    b.splits[2] = 36600 + 1920;
    b.splitCount = 2;
    board.Load({b, a, Runner(3, H(10), kNoResult)}, {});
    auto lines = board.Chart(ChartMode::Running);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].title, "Runner 1");
    EXPECT_EQ(lines[0].labels, (std::vector<std::string>{"S", "1", "F"}));
    EXPECT_DOUBLE_EQ(lines[0].y[2], 30.0);
    lines = board.Chart(ChartMode::Legs);
    EXPECT_DOUBLE_EQ(lines[1].y[2], (1920 - 500) / 60.0);
    lines = board.Chart(ChartMode::Behind);
    EXPECT_DOUBLE_EQ(lines[1].y[1], -100 / 60.0);
    lines = board.Chart(ChartMode::Running, {1500, 2500});
    EXPECT_DOUBLE_EQ(lines[0].x[2], 4.0);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The keyed sort makes exactly the swaps of the plain exchange sort, ties and keys of 0 included.
TEST(Ordering, KeyedSortMatchesTheExchangeSort) {
    std::vector<std::pair<int, int>> items;  // (key, origin)
    unsigned state = 7;
    for (int i = 0; i < 60; ++i) {
        state = state * 1103515245u + 12345u;
        items.push_back({static_cast<int>((state >> 16) % 9) - 2, i});
    }
    auto plain = items, keyed = items;
    ExchangeSort(plain, [&](const auto& j, const auto& i) { return j.first < i.first; });
    ExchangeSortOnKey(keyed, [](const auto& e) { return e.first; });
    EXPECT_EQ(plain, keyed);
}

}  // namespace
}  // namespace orv
