// Ranking of the result list: the exchange sort's order of tied runners, places with ties,
// level-9 runners and statuses, split and leg positions, day totals, result groups and
// class positions of lists by course.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "memory_source.h"
#include "orvalis/results/gather_results.h"
#include "orvalis/results/placing_pass.h"
#include "orvalis/results/rank_positions.h"
#include "orvalis/results/sort_results.h"

namespace orv {
namespace {

// One minute in the units the results use, so 30 * kMin is a 30-minute time.
constexpr int kMin = 6000;

// The exchange sort exactly as the result lists define it, on keys with their origin.
std::vector<int> LiteralExchangeSort(std::vector<int64_t> keys) {
    // order starts as the identity so each slot remembers which input index its key came from.
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // For each i, every later key that is smaller is swapped into i at once. A key passed over is
    // moved back to j, so tied keys can change order. With {1, 1, 0}, the 0 swaps with the first
    // 1, giving order {2, 1, 0}.
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i; j < keys.size(); ++j)
            if (keys[j] < keys[i]) {
                std::swap(keys[i], keys[j]);
                std::swap(order[i], order[j]);
            }
    return order;
}

// The pass-by-pass selection of split positions exactly as defined.
std::vector<int> LiteralPositions(const std::vector<int>& times) {
    // -2 marks an entry not yet placed; times outside the accepted range are never picked and keep
    // -2.
    std::vector<int> pos(times.size(), -2);
    // previous starts at -100, which no accepted time equals, so the first pick always gets
    // position 1.
    int current = 0, previous = -100;
    for (size_t r = 1; r <= times.size(); ++r) {
        int best = -1;
        for (size_t i = 0; i < times.size(); ++i)
            if (pos[i] == -2 && times[i] >= 0 && times[i] < 900000000 && (best < 0 || times[i] < times[best]))
                best = static_cast<int>(i);
        // Once every accepted time is placed, the remaining passes do nothing.
        if (best < 0) continue;
        // A tie keeps the previous position; a new time takes the pass number. Times {500, 600,
        // 600, 700} give 1, 2, 2, 4.
        if (times[best] != previous) current = static_cast<int>(r);
        previous = times[best];
        pos[best] = current;
    }
    return pos;
}

TEST(ExchangeSort, SameOrderAsTheLiteralProcedureOnRandomLists) {
    // Fixed seeds make every run draw the same lists.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + static_cast<int>(rng() % 60);
        // Keys drawn from 0 to spread - 1, with spread 1 to 8, so most lists hold many ties.
        const int spread = 1 + static_cast<int>(rng() % 8);  // few distinct keys: many ties
        std::vector<int64_t> keys(n);
        for (auto& k : keys) k = rng() % spread;
        ASSERT_EQ(ExchangeSortOrder(keys), LiteralExchangeSort(keys)) << "round " << round;
    }
}

TEST(ExchangeSort, SameOrderOnLongListsWithAndWithoutCuts) {
    std::mt19937 rng(5);
    // One long part (found through the minimum tree) and a list that falls apart into
    // groups (gathered class by class), each with ties and groups out of order.
    std::vector<int64_t> oneLong(3000);
    for (auto& k : oneLong) k = rng() % 40;
    EXPECT_EQ(ExchangeSortOrder(oneLong), LiteralExchangeSort(oneLong));
    std::vector<int64_t> grouped;
    for (int group : {0, 1, 3, 2, 4, 5}) {
        const int size = 200 + static_cast<int>(rng() % 300);
        // The group * 1000 offset keeps every group apart, since keys within a group stay below
        // 50. The listed order puts group 3 before group 2.
        for (int i = 0; i < size; ++i) grouped.push_back(group * 1000 + static_cast<int64_t>(rng() % 50));
    }
    EXPECT_EQ(ExchangeSortOrder(grouped), LiteralExchangeSort(grouped));
}

TEST(ExchangeSort, TiedRunnersAreNotKeptInGatheringOrder) {
    // The procedure is not stable: the two 1s trade places when the 0 is swapped to the front.
    std::vector<int64_t> keys = {1, 1, 0};
    EXPECT_EQ(ExchangeSortOrder(keys), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(LiteralExchangeSort(keys), (std::vector<int>{2, 1, 0}));
    keys = {2, 1, 1, 0};
    // Traced: {2, 1, 1, 0} ends as order {3, 2, 1, 0}, with the two 1s reversed by the swaps at i
    // = 0 and i = 1.
    EXPECT_EQ(ExchangeSortOrder(keys), LiteralExchangeSort(keys));
}

TEST(SplitPositions, SameAsTheLiteralSelectionOnRandomTimes) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        const int n = 1 + static_cast<int>(rng() % 25);
        ResultList list;
        std::vector<int> times(n);
        for (int i = 0; i < n; ++i) {
            const int pick = static_cast<int>(rng() % 10);
            // About one pick in ten each gives -1, 900000000 and 300000000. The rest are 0 to 400
            // in steps of 100, so ties are common.
            times[i] = pick == 0 ? -1 : pick == 1 ? 900000000 : pick == 2 ? 300000000 : static_cast<int>(rng() % 5) * 100;
            tResult rec;
            rec.SplitEntries();
            rec.splits[1].time = times[i];
            // leg equals time, so position and leg position must both match the same literal
            // result.
            rec.splits[1].leg = times[i];
            list.records.push_back(rec);
        }
        RankSplits(list, 0, n - 1, 0);
        const std::vector<int> expected = LiteralPositions(times);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(list.records[i].splits[1].pos, expected[i]) << "round " << round << " record " << i;
            ASSERT_EQ(list.records[i].splits[1].legPos, expected[i]);
        }
    }
}

// Gathers, sorts and walks one day's list of the source; returns the places in list order.
struct Walked {
    std::vector<int> ids;
    std::vector<Placing> placings;
};
// Classes are gathered in the given order before sorting. Because the exchange sort is not stable,
// that order decides how tied runners come out.
Walked Walk(test::MemorySource& src, const std::vector<std::string>& classes, GroupBy by = GroupBy::Class,
            ListMode mode = ListMode::Results, int day = 1) {
    ResultList list;
    for (const auto& c : classes) GatherResults(list, src, c, mode, day, -1, 0);
    SortResults(list, by);
    Walked w;
    PlacingPass pass(by);
    for (const tVahemikud& range : BuildRanges(list, by)) {
        // StartRange must run at the first record of each range before any Next call for it.
        pass.StartRange(list.records[range.first]);
        for (int i = range.first; i <= range.last; ++i) {
            w.ids.push_back(list.records[i].id);
            w.placings.push_back(pass.Next(list.records[i]));
        }
    }
    return w;
}

std::vector<int> Places(const Walked& w) {
    std::vector<int> out;
    for (const auto& p : w.placings) out.push_back(p.place);
    return out;
}

TEST(Placing, TiesShareThePlaceAndTheNextTimeTakesTheCount) {
    test::MemorySource src;
    // Keys {31, 30, 32, 31} minutes sort to ids 2, 1, 4, 3: the swap at i = 2 brings id 4 up to
    // just after id 1.
    const int times[] = {31 * kMin, 30 * kMin, 32 * kMin, 31 * kMin};
    for (int i = 0; i < 4; ++i) {
        src.AddRunner(i + 1, "H21");
        src.AddResult(i + 1, 1, times[i]);
    }
    const Walked w = Walk(src, {"H21"});
    EXPECT_EQ(w.ids, (std::vector<int>{2, 1, 4, 3}));
    EXPECT_EQ(Places(w), (std::vector<int>{1, 2, 2, 4}));
    EXPECT_EQ(w.placings[0].behind, 0);
    // Runner 3 at 32 minutes is 2 minutes behind the 30-minute leader.
    EXPECT_EQ(w.placings[3].behind, 2 * kMin);
}

TEST(Placing, LevelNineRunnerIsNotCounted) {
    test::MemorySource src;
    src.AddRunner(1, "D21");
    // Runner 2 gets level 9 and sits between the others by time.
    src.AddRunner(2, "D21", 0, 9);
    src.AddRunner(3, "D21");
    src.AddResult(1, 1, 30 * kMin);
    src.AddResult(2, 1, 31 * kMin);
    src.AddResult(3, 1, 32 * kMin);
    const Walked w = Walk(src, {"D21"});
    EXPECT_EQ(w.ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w.placings[0].place, 1);
    EXPECT_EQ(w.placings[2].place, 2);  // does not skip a number
    // count is 2 at the third record because only runners 1 and 3 were counted.
    EXPECT_EQ(w.placings[2].count, 2);
}

TEST(Placing, StatusesFollowTimesInStatusOrderWithoutPlace) {
    test::MemorySource src;
    // Sorted by value: 30 and 35 minutes, then 200000000 + 10 min, 300000000, 400000000 + 20 min,
    // 600000000, 700000000, with -1 last. Only the two plain times get places.
    const int totals[] = {-1, 400000000 + 20 * kMin, 300000000, 35 * kMin, 200000000 + 10 * kMin, 700000000,
                          600000000, 30 * kMin};
    for (int i = 0; i < 8; ++i) {
        src.AddRunner(i + 1, "H35");
        src.AddResult(i + 1, 1, totals[i]);
    }
    const Walked w = Walk(src, {"H35"});
    // OK times, then not competing, DNF, MP, DQ, DNS, and no result (-1 read as 900000000) last.
    EXPECT_EQ(w.ids, (std::vector<int>{8, 4, 5, 3, 2, 7, 6, 1}));
    EXPECT_EQ(Places(w), (std::vector<int>{1, 2, kNoPlace, kNoPlace, kNoPlace, kNoPlace, kNoPlace, kNoPlace}));
}

TEST(Placing, NegativeTotalIsNeverRanked) {
    test::MemorySource src;
    src.AddRunner(1, "H21");
    src.AddRunner(2, "H21");
    // AddResult also turns this negative total into time -1.
    src.AddResult(1, 1, -5999);  // finish before the start
    src.AddResult(2, 1, 30 * kMin);
    const Walked w = Walk(src, {"H21"});
    EXPECT_EQ(w.ids, (std::vector<int>{2, 1}));
    EXPECT_EQ(Places(w), (std::vector<int>{1, kNoPlace}));
    src.AddResult(1, 2, 30 * kMin);
    src.AddResult(2, 2, 30 * kMin);
    ResultList totals;
    GatherResults(totals, src, "H21", ListMode::Total, 2, -1, 0);
    // Record 0 is runner 1, since runners come out by number, and its negative day-1 total makes
    // the two-race total kNoResult.
    EXPECT_EQ(totals.records.at(0).times[0].time, kNoResult);
}

TEST(Placing, RunnerWithoutResultRowIsLeftOut) {
    test::MemorySource src;
    src.AddRunner(1, "H21");
    src.AddRunner(2, "H21");
    src.AddResult(2, 1, 30 * kMin);
    // Runner 1 has a row only for day 2, so the day-1 list has no record for it.
    src.AddResult(1, 2, 30 * kMin);  // another day only
    EXPECT_EQ(Walk(src, {"H21"}).ids, (std::vector<int>{2}));
}

TEST(Placing, ResultGroupsCountBesideTheOverallPlaces) {
    test::MemorySource src;
    // id, level, time
    const int rows[][3] = {{1, 1, 30}, {2, 2, 31}, {3, 1, 32}, {4, 2, 32}, {5, 1, 32}, {6, 0, 33}, {7, 2, 34}};
    for (const auto& r : rows) {
        src.AddRunner(r[0], "M", 0, r[1]);
        src.AddResult(r[0], 1, r[2] * kMin);
    }
    const Walked w = Walk(src, {"M"});
    std::vector<int> groups;
    for (const auto& p : w.placings) groups.push_back(p.groupPlace);
    // The three runners tied at 32 minutes share place 3, and the next runner takes 6.
    EXPECT_EQ(Places(w), (std::vector<int>{1, 2, 3, 3, 3, 6, 7}));
    // level 1: 1, 2, 2 (tied); level 2: 1, 2, 3; level 0 none
    EXPECT_EQ(groups, (std::vector<int>{1, 1, 2, 2, 2, -1, 3}));
}

TEST(Placing, ClassPositionsByCourseCountPerClassAcrossTies) {
    test::MemorySource src;
    // Two classes on course 5; class A ties at 31 minutes.
    const struct { int id; const char* klass; int minutes; } rows[] = {
        {1, "A", 30}, {2, "B", 30}, {3, "A", 31}, {4, "A", 31}, {5, "B", 32}, {6, "A", 600000000 / kMin}};
    for (const auto& r : rows) {
        src.AddRunner(r.id, r.klass);
        src.AddResult(r.id, 1, r.minutes * kMin, 0, 5);
    }
    // All rows run course 5, so the course grouping makes one range over both classes.
    const Walked w = Walk(src, {"A", "B"}, GroupBy::Course);
    std::vector<int> cls;
    for (const auto& p : w.placings) cls.push_back(p.classPlace);
    // Gathered class by class (1, 3, 4, 6, 2, 5); the exchange sort puts the tied 4 before 3.
    EXPECT_EQ(w.ids, (std::vector<int>{1, 2, 4, 3, 5, 6}));
    // The overall places share ties across classes: A and B tie at 30 for 1, and the two 31s share
    // 3.
    EXPECT_EQ(Places(w), (std::vector<int>{1, 1, 3, 3, 5, kNoPlace}));
    // The class count does not share ties: the tied A runners 4 and 3 get class places 2 and 3.
    // The runner without a place gets -1.
    EXPECT_EQ(cls, (std::vector<int>{1, 1, 2, 3, 2, -1}));
}

TEST(Placing, MoreThan200ClassesByCourseIsAnError) {
    test::MemorySource src;
    std::vector<std::string> classes;
    for (int i = 0; i < 201; ++i) {
        classes.push_back("C" + std::to_string(1000 + i));
        src.AddRunner(i + 1, classes.back());
        // All 201 classes run course 7, with times kept distinct by + i.
        src.AddResult(i + 1, 1, 30 * kMin + i, 0, 7);
    }
    EXPECT_THROW(Walk(src, classes, GroupBy::Course), ResultsError);
    classes.pop_back();
    // With 200 classes the same walk passes.
    EXPECT_NO_THROW(Walk(src, classes, GroupBy::Course));
}

TEST(Ranges, FollowClassesAndCourses) {
    test::MemorySource src;
    src.AddRunner(1, "NON");  // a class that happens to be named like the start key
    src.AddRunner(2, "B");
    src.AddResult(1, 1, 100, 0, 2);
    src.AddResult(2, 1, 200, 0, 1);
    ResultList list;
    GatherResults(list, src, "NON", ListMode::Results, 1, -1, 0);
    GatherResults(list, src, "B", ListMode::Results, 1, -1, 0);
    SortResults(list, GroupBy::Class);
    auto ranges = BuildRanges(list, GroupBy::Class);
    ASSERT_EQ(ranges.size(), 2u);
    // Class ranges follow the sort by class key, so "B" comes before "NON" even though "NON" was
    // gathered first.
    EXPECT_EQ(ranges[0].key, "B");
    EXPECT_EQ(ranges[1].key, "NON");
    EXPECT_EQ(ranges[1].first, 1);
    EXPECT_EQ(ranges[1].last, 1);
    SortResults(list, GroupBy::Course);
    ranges = BuildRanges(list, GroupBy::Course);
    ASSERT_EQ(ranges.size(), 2u);
    // Grouped by course, the range key is the course number as text: B runs course 1 and NON runs
    // course 2.
    EXPECT_EQ(ranges[0].key, "1");
    EXPECT_EQ(ranges[1].coursenr, 2);
}

// Split columns: status, code, time of day.
void SetColumns(ResultInfo& row, std::initializer_list<std::array<int, 3>> cols) {
    // Each triple comes in as status, code, time and is stored as c[1], c[2], c[0]. Every slot not
    // given, up to kMaxSplitEntries, gets {0, -1, 9}.
    int n = 0;
    row.columns.resize(kMaxSplitEntries);
    for (const auto& c : cols) row.columns[n++] = {c[1], c[2], c[0]};
    for (; n < kMaxSplitEntries; ++n) row.columns[n] = {0, -1, 9};
}

TEST(Splits, EntriesFromTheReadout) {
    // ten times 60 * kMin; punch times are counted from this zero and then from the start.
    const int zero = 10 * 360000;
    struct Case {
        const char* name;
        std::initializer_list<std::array<int, 3>> cols;
        int time;  // Result.time
        std::vector<std::array<int, 3>> expected;  // code, time, leg
    };
    const Case cases[] = {
        {"clean run", {{1, 31, zero + 1100}, {1, 32, zero + 3000}, {0, 0, -1}}, 4000,
         {{31, 1000, 1000}, {32, 2900, 1900}, {0, 4000, 1100}}},
        {"out-of-order punch has no time and no next leg",
         {{1, 31, zero + 1100}, {1, 32, zero + 900}, {1, 33, zero + 3000}}, 4000,
         {{31, 1000, 1000}, {32, -1, -1}, {33, 2900, -1}, {0, 4000, 1100}}},
        {"missing control stops without finish", {{1, 31, zero + 1100}, {3, 32, -1}, {1, 33, zero + 3000}}, 4000,
         {{31, 1000, 1000}}},
        {"optional control without time, extra punch skipped",
         {{1, 31, zero + 1100}, {4, 99, zero + 1200}, {2, 32, -1}, {1, 33, zero + 3000}}, 4000,
         {{31, 1000, 1000}, {32, -1, -1}, {33, 2900, -1}, {0, 4000, 1100}}},
        {"no running time, no finish entry", {{1, 31, zero + 1100}}, -1, {{31, 1000, 1000}}},
    };
    for (const Case& c : cases) {
        ResultInfo row;
        row.starttime = 100;
        row.time = c.time;
        SetColumns(row, c.cols);
        tResult rec;
        BuildSplitEntries(rec, row, zero);
        // The count includes the finish entry with code 0 when the running time is not -1.
        ASSERT_EQ(rec.splitcount, static_cast<int>(c.expected.size())) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // Split entries are numbered from 1.
            EXPECT_EQ(rec.splits[i + 1].code, c.expected[i][0]) << c.name << " entry " << i + 1;
            EXPECT_EQ(rec.splits[i + 1].time, c.expected[i][1]) << c.name << " entry " << i + 1;
            EXPECT_EQ(rec.splits[i + 1].leg, c.expected[i][2]) << c.name << " entry " << i + 1;
        }
    }
}

TEST(Splits, FinishBehind110EntriesIsAnError) {
    ResultInfo row;
    row.starttime = 0;
    row.time = 500000;
    row.columns.resize(kMaxSplitEntries);
    // Every column is a status-1 punch, so the finish would need one entry more than
    // kMaxSplitEntries.
    for (int n = 0; n < kMaxSplitEntries; ++n) row.columns[n] = {31 + n, 100 * (n + 1), 1};
    tResult rec;
    EXPECT_THROW(BuildSplitEntries(rec, row, 0), ResultsError);
    row.time = -1;  // no finish entry to add: fits
    EXPECT_NO_THROW(BuildSplitEntries(rec, row, 0));
    // Without a finish the entries fill all kMaxSplitEntries slots.
    EXPECT_EQ(rec.splitcount, kMaxSplitEntries);
}

TEST(Splits, PositionsAtAControlAndOfLegs) {
    test::MemorySource src;
    // Punch times at control 31 (start 0, zero 0): 500, 600, 600, 700; then control 32.
    const int at31[] = {500, 600, 600, 700};
    const int at32[] = {900, 800, 1000, 650};  // record 4 punched 32 before 31: no time there
    for (int i = 0; i < 4; ++i) {
        src.AddRunner(i + 1, "H21");
        // The reference is used at once, before the next AddResult can move the vector. Totals
        // 2000..2003 keep ids 1..4 in record order.
        ResultInfo& r = src.AddResult(i + 1, 1, 2000 + i);
        SetColumns(r, {{1, 31, at31[i]}, {1, 32, at32[i]}});
    }
    ResultList list;
    GatherResults(list, src, "H21", ListMode::Splits, 1, -1, 0);
    SortResults(list, GroupBy::Class);
    RankSplits(list, 0, 3, 2);
    auto pos = [&](int rec, int s) { return list.records[rec].splits[s].pos; };
    auto legPos = [&](int rec, int s) { return list.records[rec].splits[s].legPos; };
    // At control 31: 500 first, the two 600s tied at 2, and 700 fourth.
    EXPECT_EQ((std::vector<int>{pos(0, 1), pos(1, 1), pos(2, 1), pos(3, 1)}), (std::vector<int>{1, 2, 2, 4}));
    // control 32: 900, 800, 1000, none -> 2, 1, 3, unranked
    EXPECT_EQ((std::vector<int>{pos(0, 2), pos(1, 2), pos(2, 2), pos(3, 2)}), (std::vector<int>{2, 1, 3, kUnranked}));
    // legs to 32: 400, 200, 400, none
    EXPECT_EQ((std::vector<int>{legPos(0, 2), legPos(1, 2), legPos(2, 2), legPos(3, 2)}),
              (std::vector<int>{2, 1, 2, kUnranked}));
    // finish (entry 3): times 2000..2003, leg of record 4 is -1 (no time at 32)
    EXPECT_EQ(pos(3, 3), 4);
    // Record 4 has a finish position but no finish leg, since its control-32 entry has no time.
    EXPECT_EQ(legPos(3, 3), kUnranked);
}

TEST(Totals, DayResultsAddUpWithStatuses) {
    struct Case {
        const char* name;
        int day1, day2;  // -2: no row
        int total;
        // races is passed as the day argument, so 1 counts only day 1.
        int races = 2;  // races the total covers
    };
    // When a day holds a status value, the expected total is a bare status value with no minutes
    // added. The single disqualified race is the exception and keeps its value unchanged.
    const Case cases[] = {
        {"two OK days", 30 * kMin, 40 * kMin, 70 * kMin},
        {"OK and mispunch", 30 * kMin, 400000000 + 40 * kMin, 600000000},
        {"OK and did not start", 30 * kMin, 700000000, 300000000},
        {"two non-starts", 700000000, 700000000, 700000000},
        {"no result on a day", 30 * kMin, -1, 900000000},
        {"no row on day 2 counts time 0", 30 * kMin, -2, 30 * kMin},
        {"one race with a time", 30 * kMin, -2, 30 * kMin, 1},
        {"one race without a result", -1, -2, 900000000, 1},
        {"one race finished before the start", -5999, -2, 900000000, 1},
        {"one race, disqualified", 600000000 + 30 * kMin, -2, 600000000 + 30 * kMin, 1},
        {"no row on any race", -2, -2, 900000000},
        {"one race without any row", -2, -2, 900000000, 1},
    };
    for (const Case& c : cases) {
        test::MemorySource src;
        src.AddRunner(1, "H21");
        // -2 means no AddResult call at all for that day.
        if (c.day1 != -2) src.AddResult(1, 1, c.day1);
        if (c.day2 != -2) src.AddResult(1, 2, c.day2);
        ResultList list;
        GatherResults(list, src, "H21", ListMode::Total, c.races, -1, 0);
        ASSERT_EQ(list.records.size(), 1u);
        EXPECT_EQ(list.records[0].times[0].time, c.total) << c.name;
        // Total lists give every record start time -1.
        EXPECT_EQ(list.records[0].starttime, -1);
    }
}

TEST(Totals, OneRacePlacesRestartPerClassAndNoResultGoesLast) {
    struct Entry {
        int id;
        const char* klass;
        int total;  // -2: no result row at all
    };
    // Runner 6 has no row yet is still listed; in Results mode such a runner is left out.
    const Entry entries[] = {
        {1, "H16", -1}, {2, "H16", 30 * kMin}, {3, "H21", -1},         {4, "H21", -1},
        {5, "H21", 31 * kMin}, {6, "H21", -2}, {7, "H21", 29 * kMin}, {8, "H21", 300000000},
    };
    test::MemorySource src;
    for (const Entry& e : entries) {
        src.AddRunner(e.id, e.klass);
        if (e.total != -2) src.AddResult(e.id, 1, e.total);
    }
    const Walked w = Walk(src, {"H16", "H21"}, GroupBy::Class, ListMode::Total, 1);
    // Every class starts at 1.; runners without a result follow the other statuses, unplaced.
    ASSERT_EQ(w.ids.size(), 8u);
    // H16: 2 (30 min) then 1 (no result). H21: 7 (29), 5 (31), then 8 with the 300000000 status.
    EXPECT_EQ(std::vector<int>(w.ids.begin(), w.ids.begin() + 5), (std::vector<int>{2, 1, 7, 5, 8}));
    std::vector<int> noResult(w.ids.begin() + 5, w.ids.end());
    std::sort(noResult.begin(), noResult.end());
    EXPECT_EQ(noResult, (std::vector<int>{3, 4, 6}));  // the sort may reorder tied runners
    EXPECT_EQ(Places(w), (std::vector<int>{1, kNoPlace, 1, 2, kNoPlace, kNoPlace, kNoPlace, kNoPlace}));
}

TEST(Placing, PlaceNeverCarriesIntoTheNextRange) {
    // A range whose first time equals the pass's starting "previous time" (-1) must not take
    // over the last place of the range before.
    ResultList list;
    for (auto [klass, time] : std::vector<std::pair<std::string, int>>{{"A", 100}, {"A", 200}, {"B", -1}}) {
        tResult r;
        r.klass = klass;
        r.times[0].time = time;
        list.records.push_back(r);
    }
    PlacingPass pass(GroupBy::Class);
    std::vector<int> places;
    for (const tVahemikud& range : BuildRanges(list, GroupBy::Class)) {
        pass.StartRange(list.records[range.first]);
        for (int i = range.first; i <= range.last; ++i) places.push_back(pass.Next(list.records[i]).place);
    }
    // B's -1 record gets place -1 rather than repeating A's last place 2.
    EXPECT_EQ(places, (std::vector<int>{1, 2, -1}));
}

TEST(Totals, DayPlacesPerRange) {
    test::MemorySource src;
    // Day 1: runners 1 and 3 tie at 30 minutes, 2 has 31, and 4 has a 400000000 status.
    const int day1[] = {30 * kMin, 31 * kMin, 30 * kMin, 400000000};
    for (int i = 0; i < 4; ++i) {
        src.AddRunner(i + 1, "H21");
        src.AddResult(i + 1, 1, day1[i]);
    }
    src.AddResult(1, 2, 20 * kMin);
    src.AddResult(2, 2, 19 * kMin);
    src.AddResult(4, 2, 18 * kMin);  // runner 3 has no row on day 2
    ResultList list;
    GatherResults(list, src, "H21", ListMode::Total, 2, -1, 0);
    SortResults(list, GroupBy::Class);
    RankDays(list, 0, 3, 2);
    std::map<int, std::pair<int, int>> places;  // id -> day1, day2 place
    for (const auto& r : list.records) places[r.id] = {r.times[1].place, r.times[2].place};
    // Runner 1 shares day-1 place 1 with runner 3, and is third on day 2 behind 18 and 19 minutes.
    EXPECT_EQ(places[1], std::make_pair(1, 3));
    // On day 1 the two tied at 30 take places 1 and 2, so 31 minutes is third.
    EXPECT_EQ(places[2], std::make_pair(3, 2));
    EXPECT_EQ(places[3], std::make_pair(1, 0));  // no row: time 0 and place 0 stay
    // The status day gets place -1, while day 2's 18 minutes is the best.
    EXPECT_EQ(places[4], std::make_pair(-1, 1));
}

TEST(Totals, RaceOutsideTenIsAnError) {
    test::MemorySource src;
    src.AddRunner(1, "H21");
    // The row is for day 11, and gathering throws even though the total covers only 2 races.
    src.AddResult(1, 11, 100);
    ResultList list;
    EXPECT_THROW(GatherResults(list, src, "H21", ListMode::Total, 2, -1, 0), ResultsError);
}

TEST(Gathering, LevelFilterTakesOnlyThatLevel) {
    test::MemorySource src;
    src.AddRunner(1, "H21", 0, 1);
    src.AddRunner(2, "H21", 0, 2);
    src.AddResult(1, 1, 100);
    src.AddResult(2, 1, 100);
    ResultList list;
    // The level argument 2 keeps only runner 2; Walk passes -1, and that lets every level through.
    GatherResults(list, src, "H21", ListMode::Results, 1, 2, 0);
    ASSERT_EQ(list.records.size(), 1u);
    EXPECT_EQ(list.records[0].id, 2);
}

}  // namespace
}  // namespace orv
