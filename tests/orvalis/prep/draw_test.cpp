// The start-list draw: group order, mass start, clubs kept apart, the order file and its
// pursuit starts, moving runners, saving with non-starters, a large class, and the fairness
// of the random order over many seeds.
#include <map>

#include "orvalis/db/transaction.h"
#include "orvalis/prep/draw.h"
#include "prep_fixture.h"

namespace orv {
namespace {

using test::PrepTest;

// Checks DrawStartList on hand-built entries and on classes loaded from a PrepTest event, then
// SaveDraw writing the starts back into results. Runner uses one id as both result and runner id
// and gives a name, group, club and a start of -1 for not yet drawn. StartsById reads the starts
// back after the draw has reordered the vector. Every test seeds DrawRandom, so outcomes repeat.
// Starts are in hundredths of a second and intervals in whole seconds, so an interval of 120 moves
// each start by 12000.
TDrawEntry Runner(int id, int group = 0, std::string club = "", int start = -1) {
    TDrawEntry e;
    e.resultId = id;
    e.runnerId = id;
    e.name = "R" + std::to_string(id);
    e.group = group;
    e.club = std::move(club);
    e.start = start;
    return e;
}

// Keyed by runner id, so a check does not depend on the row order the draw leaves.
std::map<int, int> StartsById(const std::vector<TDrawEntry>& e) {
    std::map<int, int> m;
    for (const TDrawEntry& x : e) m[x.runnerId] = x.start;
    return m;
}

TEST(Draw, GroupOrderDrawsGroupsOneAfterTheOther) {
    std::vector<TDrawEntry> e{Runner(1, 1), Runner(2, 2), Runner(3, 1), Runner(4, 1), Runner(5, 2)};
    DrawOptions o;
    o.method = DrawMethod::Individual;
    o.interval = 120;
    o.firstStart = 180000;
    // "21" draws group 2 first. The vector is reordered so row order matches start order, which
    // puts group 2 in e[0] and e[1].
    o.groupOrder = "21";
    DrawRandom random(7);
    const DrawOutcome out = DrawStartList(e, o, random);
    EXPECT_FALSE(out.warn);
    EXPECT_EQ(out.attempts, 1);
    std::vector<int> starts;
    for (const TDrawEntry& x : e) starts.push_back(x.start);
    EXPECT_EQ(starts, (std::vector<int>{180000, 192000, 204000, 216000, 228000}));
    EXPECT_EQ(e[0].group, 2);
    EXPECT_EQ(e[1].group, 2);
    EXPECT_EQ(e[2].group, 1);
}

TEST(Draw, MethodsAndFailures) {
    struct Case {
        const char* name;
        DrawMethod method;
        std::string groupOrder;
        bool clubApart;
        std::vector<TDrawEntry> runners;
        bool warn;
        int attempts;
    };
    // Clubs are compared ignoring case, so OK, ok and OK cannot be split, and the draw warns after
    // 11 attempts. In the last case the number of attempts depends on the shuffle, so -1 skips
    // that check.
    const Case cases[] = {
        {"group nobody has", DrawMethod::Individual, "3", false, {Runner(1, 1), Runner(2, 2)}, true, 1},
        {"mass start", DrawMethod::MassStart, "", false, {Runner(1, 1), Runner(2, 2), Runner(3, 99, "", kDidNotStart)}, false, 1},
        {"three of one club", DrawMethod::Individual, "", true,
         {Runner(1, 0, "OK"), Runner(2, 0, "ok"), Runner(3, 0, "OK")}, true, 11},
        {"clubs can be apart", DrawMethod::Individual, "", true,
         {Runner(1, 0, "A"), Runner(2, 0, "A"), Runner(3, 0, "B"), Runner(4, 0, "B"), Runner(5, 0, "C")}, false, -1},
    };
    for (const Case& c : cases) {
        auto e = c.runners;
        DrawOptions o;
        o.method = c.method;
        o.firstStart = 6000;
        o.groupOrder = c.groupOrder;
        o.clubApart = c.clubApart;
        DrawRandom random(11);
        const DrawOutcome out = DrawStartList(e, o, random);
        EXPECT_EQ(out.warn, c.warn) << c.name;
        if (c.attempts > 0) {
            EXPECT_EQ(out.attempts, c.attempts) << c.name;
        }
        if (c.method == DrawMethod::MassStart) {
            const auto s = StartsById(e);
            EXPECT_EQ(s.at(1), 6000);
            EXPECT_EQ(s.at(2), 6000);
            // In a mass start everyone shares firstStart, but a non-starter keeps kDidNotStart.
            EXPECT_EQ(s.at(3), kDidNotStart);
        }
        if (!c.warn && c.clubApart) {
            EXPECT_FALSE(ClubsInARow(e)) << c.name;
        }
    }
}

TEST(Draw, OrderFileOrdersAndPursuits) {
    // Keys (results): runner 1 best at 1:00:00 (360000 + 40000 spare), others behind it.
    const std::string file =
        "1\t400000\tH21\n2\t580000\t\n3\t850000\n4\t880000\n12\t1\ngarbage line\n5\tDNS\n\n";
    // Two lines of the file fail to parse and are counted rather than thrown. Runner 12's line is
    // read even though no entry uses it.
    const OrderFile of = ParseOrderFile(file);
    EXPECT_EQ(of.unreadLines, 2);
    struct Case {
        const char* name;
        OrderKind order;
        NoResultPlace noResult;
        std::map<int, int> starts;  // runner id -> start
    };
    // An interval of 60 s is 6000 in hundredths.
    const int s0 = 360000, iv = 6000;  // interval 60 s
    // Inc follows the keys 400000, 580000, 850000 and 880000, and runner 6, who has no line, comes
    // last. In Chase0 each start is s0 plus the gap to the best key, so runner 2 starts 580000 -
    // 400000 = 180000 after s0.
    const Case cases[] = {
        {"inc, no result late", OrderKind::Inc, NoResultPlace::Late,
         {{1, s0}, {2, s0 + iv}, {3, s0 + 2 * iv}, {4, s0 + 3 * iv}, {6, s0 + 4 * iv}}},
        {"dec, no result early", OrderKind::Dec, NoResultPlace::Early,
         {{4, s0}, {3, s0 + iv}, {2, s0 + 2 * iv}, {1, s0 + 3 * iv}, {6, s0 + 4 * iv}}},
        // 3 is 75 minutes behind: the limit of 60 minutes, 4 one interval later, 6 after it.
        {"chasing 00:00:00", OrderKind::Chase0, NoResultPlace::Late,
         {{1, s0}, {2, s0 + 180000}, {3, s0 + 360000}, {4, s0 + 360000 + iv}, {6, s0 + 360000 + 2 * iv}}},
        {"chasing *:*M:SS", OrderKind::ChaseM, NoResultPlace::Late,
         {{1, s0 + 40000}, {2, s0 + 40000 + 180000}, {3, s0 + 40000 + 360000}}},
        {"chasing *:MM:SS", OrderKind::ChaseMM, NoResultPlace::Late, {{1, s0 + 40000}, {3, s0 + 40000 + 360000}}},
    };
    for (const Case& c : cases) {
        // Runner 7 is a non-starter in group 99 and keeps kDidNotStart in every case.
        std::vector<TDrawEntry> e{Runner(6), Runner(3), Runner(1), Runner(4), Runner(2), Runner(7, 99, "", kDidNotStart)};
        DrawOptions o;
        o.method = DrawMethod::OrderFile;
        o.orderFile = of;
        o.firstStart = s0;
        o.interval = 60;
        o.order = c.order;
        o.noResult = c.noResult;
        o.limitMinutes = 60;
        DrawRandom random(1);
        EXPECT_TRUE(DrawStartList(e, o, random).drawn);
        const auto s = StartsById(e);
        for (const auto& [id, start] : c.starts) EXPECT_EQ(s.at(id), start) << c.name << " runner " << id;
        EXPECT_EQ(s.at(7), kDidNotStart) << c.name;
    }
    std::vector<TDrawEntry> e{Runner(1)};
    DrawOptions o;
    o.method = DrawMethod::OrderFile;  // no file: nothing drawn
    DrawRandom random(1);
    EXPECT_FALSE(DrawStartList(e, o, random).drawn);
    // Nothing was drawn, so the entry keeps its undrawn start of -1.
    EXPECT_EQ(e[0].start, -1);
}

TEST(Draw, UpAndDownKeepTheStartTimesInRowOrder) {
    std::vector<TDrawEntry> e{Runner(1, 0, "", 100), Runner(2, 0, "", 200), Runner(3, 0, "", 300)};
    // A move off either end returns false and changes nothing.
    EXPECT_FALSE(MoveDrawEntry(e, 0, true));
    EXPECT_FALSE(MoveDrawEntry(e, 2, false));
    // Moving the last row up swaps runners 2 and 3, but the start times 200 and 300 stay with
    // their rows.
    EXPECT_TRUE(MoveDrawEntry(e, 2, true));
    EXPECT_EQ(e[1].runnerId, 3);
    EXPECT_EQ(e[1].start, 200);
    EXPECT_EQ(e[2].runnerId, 2);
    EXPECT_EQ(e[2].start, 300);
}

TEST(Draw, EveryRunnerIsEquallyLikelyInEverySlot) {
    const int runners = 5, draws = 5000;
    std::vector<std::vector<int>> seen(runners, std::vector<int>(runners, 0));
    for (int seed = 0; seed < draws; ++seed) {
        std::vector<TDrawEntry> e;
        for (int i = 0; i < runners; ++i) e.push_back(Runner(i));
        DrawOptions o;
        o.method = DrawMethod::Individual;
        DrawRandom random(static_cast<uint64_t>(seed));
        DrawStartList(e, o, random);
        // seen[runner][slot] counts how often each runner lands in each slot across all seeds.
        for (int slot = 0; slot < runners; ++slot) ++seen[static_cast<size_t>(e[static_cast<size_t>(slot)].runnerId)][static_cast<size_t>(slot)];
    }
    // Chi-square over the 25 cells with 16 degrees of freedom: 39.3 is the 0.1 % quantile.
    const double expected = static_cast<double>(draws) / runners;
    double chi = 0;
    for (const auto& row : seen)
        for (int n : row) chi += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chi, 39.3);
}

TEST(Draw, TheSameSeedGivesTheSameDraw) {
    auto run = [](uint64_t seed) {
        std::vector<TDrawEntry> e;
        for (int i = 0; i < 20; ++i) e.push_back(Runner(i, 0, "C" + std::to_string(i % 4)));
        DrawOptions o;
        o.method = DrawMethod::Individual;
        o.clubApart = true;
        DrawRandom random(seed);
        // With clubs kept apart, the retry path also has to repeat for the same seed.
        DrawStartList(e, o, random);
        std::vector<int> ids;
        for (const auto& x : e) ids.push_back(x.runnerId);
        return ids;
    };
    EXPECT_EQ(run(42), run(42));
    // With twenty runners, seeds 42 and 43 give different orders.
    EXPECT_NE(run(42), run(43));
}

TEST_F(PrepTest, DrawLoadsDrawsAndSavesAClass) {
    AddCourse(1005, 1, {31});
    // A first start of 1800 s becomes firstStart 180000, with a 120 s interval.
    AddClass("H21", {1005}, 1800, 120, "");
    ClassRow cls = *Data().FindClass("H21");
    const RunnerRow a = AddRunner("H21", "OK");
    const RunnerRow b = AddRunner("H21", "SK", 0, "0X");  // does not start on day 1
    const RunnerRow c = AddRunner("H21", "TT");
    DrawClass dc = LoadDrawClass(Data(), 1, "H21");
    ASSERT_TRUE(dc.hasClassDay);
    ASSERT_EQ(dc.entries.size(), 3u);
    // Runner b's non-start is loaded as kDidNotStart with kNoStartGroup.
    EXPECT_EQ(dc.entries[1].start, kDidNotStart);
    EXPECT_EQ(dc.entries[1].group, kNoStartGroup);
    EXPECT_EQ(dc.entries[0].course, 1005);
    // An entry's name is the first name plus the class.
    EXPECT_EQ(dc.entries[0].name, a.firstname + " H21");
    DrawOptions o = OptionsFromClassDay(dc.classDay);
    EXPECT_EQ(o.firstStart, 180000);
    o.method = DrawMethod::Individual;
    DrawRandom random(3);
    EXPECT_FALSE(DrawStartList(dc.entries, o, random).warn);
    // An empty vector means every result row was found and saved.
    EXPECT_EQ(SaveDraw(Data(), 1, dc, LocalDateTime{2026, 6, 1, 12, 0, 0}), std::vector<int>{});
    const ResultRow ra = ResultOf(a), rb = ResultOf(b), rc = ResultOf(c);
    // Runners a and c take the first two slots, 180000 and 192000, in either order.
    EXPECT_EQ(std::min(ra.starttime, rc.starttime), 180000);
    EXPECT_EQ(std::max(ra.starttime, rc.starttime), 192000);
    EXPECT_EQ(ra.coursenr, 1005);
    // The non-starter is saved with status 7 and 700000000 in both time fields, while drawn
    // runners get status 9.
    EXPECT_EQ(rb.status, 7);
    EXPECT_EQ(rb.totaltime, 700000000);
    EXPECT_EQ(rb.starttime, 700000000);
    EXPECT_EQ(ra.status, 9);
    EXPECT_EQ(ResultOf(a, 2).starttime, -1);  // other days untouched
    // The draw date is stamped on the day-1 class day only.
    EXPECT_TRUE(Data().FindClassDay(cls.id, 1)->DrawDate.has_value());
    EXPECT_FALSE(Data().FindClassDay(cls.id, 2)->DrawDate.has_value());
    EXPECT_TRUE(LoadDrawClass(Data(), 1, "H21").classDay.DrawDate.has_value());
    EXPECT_FALSE(LoadDrawClass(Data(), 1, "nope").hasClassDay);
    // Several classes in one pass give the same entries as one class at a time.
    AddClass("D21", {1005});
    AddRunner("D21", "OK");
    // One DrawClass comes back per name asked, in that order, including the unknown name.
    const auto both = LoadDrawClasses(Data(), 1, {"nope", "D21", "H21"});
    ASSERT_EQ(both.size(), 3u);
    EXPECT_FALSE(both[0].hasClassDay);
    EXPECT_EQ(both[1].entries.size(), 1u);
    const DrawClass one = LoadDrawClass(Data(), 1, "H21");
    ASSERT_EQ(both[2].entries.size(), one.entries.size());
    for (size_t i = 0; i < one.entries.size(); ++i) {
        EXPECT_EQ(both[2].entries[i].resultId, one.entries[i].resultId);
        EXPECT_EQ(both[2].entries[i].start, one.entries[i].start);
        EXPECT_EQ(both[2].entries[i].course, one.entries[i].course);
    }
    // A result row deleted meanwhile is named; the others are saved.
    dc.entries.push_back(dc.entries.front());
    dc.entries.back().resultId = 99999;
    // The copy with id 99999 has no result row, so only its id is returned.
    EXPECT_EQ(SaveDraw(Data(), 1, dc, LocalDateTime{}), std::vector<int>{99999});
    // The front entry's 180000 plus the 3600000 base is 3780000, written as 10:30.00.
    EXPECT_EQ(DrawListLine(dc.entries.front(), 3600000).substr(0, 8), "10:30.00");
}

TEST_F(PrepTest, AClassOfFiveThousandIsDrawnWithClubsApart) {
    AddClass("Open", {0});
    {
        // One transaction wraps the 5000 inserts.
        Transaction tx(Data().ResultsDb());
        for (int i = 0; i < 5000; ++i) AddRunner("Open", "Club " + std::to_string(i % 40));
        tx.Commit();
    }
    DrawClass dc = LoadDrawClass(Data(), 1, "Open");
    ASSERT_EQ(dc.entries.size(), 5000u);
    DrawOptions o;
    o.method = DrawMethod::Individual;
    o.interval = 10;
    o.clubApart = true;
    DrawRandom random(5);
    const DrawOutcome out = DrawStartList(dc.entries, o, random);
    EXPECT_FALSE(out.failed);
    EXPECT_FALSE(ClubsInARow(dc.entries));
    // With the default first start of 0 and a 10 s interval, the 5000th runner starts at 4999 *
    // 1000.
    EXPECT_EQ(dc.entries.back().start, 4999 * 1000);
    EXPECT_TRUE(SaveDraw(Data(), 1, dc, LocalDateTime{}).empty());
}

}  // namespace
}  // namespace orv
