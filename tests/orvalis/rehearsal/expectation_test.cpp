// The rehearsal's own expectation: missing controls by order, statuses, running times, the penalty rule, the
// answers a station must get, places per class with shared ties, before and after hand corrections, and the
// split entries of a card with the place at each control.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "orvalis/rehearsal/expectation.h"

namespace orv::rehearsal {
namespace {

// Punch and finish times are seconds of the day, but expected times and splits come back in
// hundredths of a second, so a run of 1800 s reads as 180000 below.
constexpr int32_t kZero = 36000;  // 10:00:00

// Punches the given codes one minute apart from 10:01 on, in the given order; for {31, 33}, 31 is
// at 36060 and 33 at 36120.
std::vector<Punch> Punches(const std::vector<int>& codes) {
    std::vector<Punch> out;
    for (size_t i = 0; i < codes.size(); ++i) out.push_back({codes[i], kZero + 60 * static_cast<int32_t>(i + 1)});
    return out;
}

// A negative course code marks a control that may be left out, and its absolute value is the code
// punched. Each case gives a course, the codes punched, and how many course controls are not found
// when walking the card forward.
TEST(RehearsalExpectation, MissingControlsCountsWhatCannotBeFoundInOrder) {
    struct Case {
        std::vector<int> course, punched;
        int missing;
    } cases[] = {
        {{31, 32, 33}, {31, 32, 33}, 0},
        {{31, 32, 33}, {31, 33}, 1},
        {{31, 32}, {32, 31}, 1},                // swapped: only one of them counts in order
        {{31, -40, 32}, {31, 32}, 0},           // an optional control may be left out
        {{31, 32}, {31, 35, 32, 36}, 0},        // extra punches do no harm
        {{31, 32, 33}, {}, 3},
        {{31, 32, 31}, {31, 32}, 1},            // a control visited twice must be punched twice
    };
    for (const Case& c : cases) EXPECT_EQ(MissingControls(c.course, Punches(c.punched)), c.missing);
}

// One hand-made card; with finish false the read carries -1 as its finish punch, and the
// expectation treats that as no result.
struct Runner {
    int number;
    const char* cls;
    int32_t runSeconds;  // finish = start + run; negative: finish before the start
    std::vector<int> punched;
    bool finish = true;
};

// A plan of hand-made cards: every runner starts at 10:00 on the course 31, 32, 33.
RacePlan PlanOf(const std::vector<Runner>& runners, bool marked = false) {
    RacePlan plan;
    plan.zeroSeconds = kZero;
    for (const Runner& r : runners) {
        PlannedRunner p;
        p.starter.number = r.number;
        // Chips are 100000 plus the start number, so each runner has a different chip, apart from
        // the 999999 that the station test adds as unknown.
        p.starter.chip = 100000 + r.number;
        p.starter.className = r.cls;
        p.starter.startTime = 0;
        p.starter.controls = {31, 32, 33};
        p.starter.marked = marked;
        plan.runners.push_back(p);
        CardRead c;
        c.chip = p.starter.chip;
        c.runnerNumber = r.number;
        c.punches = Punches(r.punched);
        // A run of 1800 gives a finish punch at 37800; a negative runSeconds puts the finish
        // before the 10:00 start.
        c.finishPunch = r.finish ? kZero + r.runSeconds : -1;
        // Reads stay in runner order, and the station answers are checked by that index.
        plan.reads.push_back(c);
    }
    return plan;
}

const std::vector<int> kAll = {31, 32, 33};

// In H21 runners 2 and 3 tie at 31:00 and both get place 2, so the next runner is 4th. The
// mispunched runner keeps his measured time but gets place 0, and D21 is placed on its own.
TEST(RehearsalExpectation, PlacesPerClassWithSharedTiesAndNoneForOtherStatuses) {
    const RacePlan plan = PlanOf({{1, "H21", 1800, kAll},
                                  {2, "H21", 1860, kAll},
                                  {3, "H21", 1860, kAll},
                                  {4, "H21", 1920, kAll},
                                  {5, "H21", 1700, {31, 33}},  // fastest, but a mispunch
                                  {6, "D21", 2000, kAll},
                                  {7, "D21", 100, kAll, false}});
    const Expectation x = Expect(plan);
    struct Want {
        int number, status, place;
        int32_t time;
    } wants[] = {{1, kOk, 1, 180000}, {2, kOk, 2, 186000}, {3, kOk, 2, 186000}, {4, kOk, 4, 192000},
                 {5, kMisPunch, 0, 170000}, {6, kOk, 1, 200000}, {7, kNoResult, 0, -1}};
    for (const Want& w : wants) {
        const Expected& e = x.runners.at(w.number);
        EXPECT_EQ(e.status, w.status) << "nr " << w.number;
        EXPECT_EQ(e.place, w.place) << "nr " << w.number;
        EXPECT_EQ(e.time, w.time) << "nr " << w.number;
    }
    // ResultKey gives "MP" for a mispunch and H:MM:SS for an OK time: 180000 hundredths is
    // 0:30:00.
    EXPECT_EQ(x.runners.at(5).ResultKey(), "MP");
    EXPECT_EQ(x.runners.at(1).ResultKey(), "0:30:00");
}

TEST(RehearsalExpectation, StationAnswersNameTheServersRefusals) {
    // Runner 2 has no finish punch and runner 3 finishes 60 s before the start; the fourth read
    // carries a chip that no runner has.
    RacePlan plan = PlanOf({{1, "H21", 1800, kAll}, {2, "H21", 1800, kAll, false}, {3, "H21", -60, kAll}});
    CardRead unknown;
    unknown.chip = 999999;
    unknown.finishPunch = kZero + 100;
    plan.reads.push_back(unknown);
    const Expectation x = Expect(plan);
    // There is one answer per read, in read order.
    ASSERT_EQ(x.answers.size(), 4u);
    EXPECT_TRUE(x.answers[0].result);
    EXPECT_EQ(x.answers[1].error, "No Finish Time");
    EXPECT_EQ(x.answers[2].error, "Negative Time");
    EXPECT_EQ(x.answers[3].error, "Wrong chip nr");
    EXPECT_FALSE(x.runners.at(3).HasResult());  // a finish before the start stores no result
}

TEST(RehearsalExpectation, MarkedCourseTurnsAFewMissingControlsIntoPenaltyTime) {
    const RacePlan plan = PlanOf({{1, "H21", 1800, {31, 33}}, {2, "H21", 1800, {33}}}, true);
    const Expectation x = Expect(plan);
    // Three controls at 50 %: two must be found (1.5 rounds to 2).
    EXPECT_EQ(x.runners.at(1).status, kOk);
    // Runner 1 misses only 32, finds two of three and stays OK with 30000 added (5:00 in
    // hundredths), so 180000 becomes 210000. Runner 2 finds only 33, one short of two, and is
    // mispunched with no penalty.
    EXPECT_EQ(x.runners.at(1).penalty, 30000);
    EXPECT_EQ(x.runners.at(1).Total(), 210000);
    EXPECT_EQ(x.runners.at(2).status, kMisPunch);
    EXPECT_EQ(x.runners.at(2).penalty, 0);
}

TEST(RehearsalExpectation, HandCorrectionsMovePlacesOnlyOnceTheyAreIn) {
    RacePlan plan = PlanOf({{1, "H21", 1800, kAll}, {2, "H21", 1860, kAll}, {3, "H21", 1920, kAll}});
    plan.corrections.push_back({1, CorrectionKind::Disqualify, 0});
    // For a Finish correction the third field is a time of day in seconds, not a running time.
    plan.corrections.push_back({3, CorrectionKind::Finish, kZero + 1700});
    // The flag chooses whether the corrections count. Before them runner 1 wins and runner 3 is
    // third. After them runner 3 runs 1700 s (170000), ahead of runner 2's 186000, and the
    // disqualified runner 1 loses his place.
    const Expectation before = Expect(plan, false), after = Expect(plan, true);
    EXPECT_EQ(before.runners.at(1).place, 1);
    EXPECT_EQ(before.runners.at(3).place, 3);
    EXPECT_EQ(after.runners.at(1).status, kDisqualified);
    EXPECT_EQ(after.runners.at(1).place, 0);
    EXPECT_EQ(after.runners.at(3).place, 1);
    EXPECT_EQ(after.runners.at(3).time, 170000);
    EXPECT_EQ(after.runners.at(2).place, 2);
}

TEST(RehearsalExpectation, ReadingACardAgainChangesNothing) {
    RacePlan plan = PlanOf({{1, "H21", 1800, kAll}, {2, "H21", 1700, kAll}});
    // A copy of runner 1's read, marked as a re-read, goes in third. It still gets a result answer
    // but must leave his time and his place behind runner 2's faster 1700 s unchanged.
    CardRead again = plan.reads[0];
    again.reread = true;
    plan.reads.push_back(again);
    const Expectation x = Expect(plan);
    EXPECT_EQ(x.runners.at(1).place, 2);
    EXPECT_EQ(x.runners.at(1).time, 180000);
    EXPECT_TRUE(x.answers[2].result);
}

// "code@M:SS" per entry ("F" for the finish, "-" for no time).
std::string EntriesText(const std::vector<ExpectedSplit>& entries) {
    std::string out;
    for (const ExpectedSplit& e : entries) {
        out += out.empty() ? "" : " ";
        out += (e.code == 0 ? std::string("F") : std::to_string(e.code)) + "@";
        if (e.time < 0) {
            out += "-";
            continue;
        }
        // Minutes are not wrapped into hours: 180000 hundredths gives 180000 / 6000 = 30 minutes
        // and 180000 / 100 % 60 = 0 seconds, so "30:00".
        const int32_t seconds = e.time / 100 % 60;
        out += std::to_string(e.time / 6000) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
    }
    return out;
}

std::vector<Punch> At(const std::vector<std::pair<int, int32_t>>& codeAndSecond) {
    std::vector<Punch> out;
    for (const auto& [code, second] : codeAndSecond) out.push_back({code, kZero + second});
    return out;
}

// Entries walk the course over the card. The first required control not found ends them and drops
// the finish entry. An optional control not punched stays with no time. A time below the one
// before shows as none while the walk goes on. A running time of -1 gives no finish entry.
TEST(RehearsalExpectation, SplitEntriesFollowTheCourseForwardOnTheCard) {
    struct Case {
        const char* what;
        std::vector<int> course;
        std::vector<std::pair<int, int32_t>> punches;
        int32_t run;
        const char* entries;
    } cases[] = {
        {"clean", {31, 32, 33}, {{31, 60}, {32, 120}, {33, 180}}, 180000, "31@1:00 32@2:00 33@3:00 F@30:00"},
        {"a missing control ends them, without the finish", {31, 32, 33}, {{31, 60}, {33, 180}}, 180000, "31@1:00"},
        {"the first control missing", {31, 32, 33}, {{32, 120}, {33, 180}}, 180000, ""},
        // 32 is found after 33, and 33 is not found after that.
        {"two controls swapped", {31, 32, 33}, {{31, 60}, {33, 120}, {32, 180}}, 180000, "31@1:00 32@3:00"},
        {"an optional control left out", {31, -40, 32}, {{31, 60}, {32, 120}}, 180000, "31@1:00 40@- 32@2:00 F@30:00"},
        {"an optional control punched", {31, -40, 32}, {{31, 60}, {40, 90}, {32, 120}}, 180000,
         "31@1:00 40@1:30 32@2:00 F@30:00"},
        {"extra punches passed over", {31, 32}, {{35, 30}, {31, 60}, {36, 90}, {32, 120}, {37, 150}}, 180000,
         "31@1:00 32@2:00 F@30:00"},
        {"a time below the one before is none", {31, 32, 33}, {{31, 60}, {32, 50}, {33, 180}}, 180000,
         "31@1:00 32@- 33@3:00 F@30:00"},
        {"no running time, no finish entry", {31, 32}, {{31, 60}, {32, 120}}, -1, "31@1:00 32@2:00"},
    };
    // The zero is passed in hundredths (kZero * 100), while the punches stay in seconds of the
    // day.
    for (const Case& c : cases)
        EXPECT_EQ(EntriesText(SplitEntries(c.course, At(c.punches), kZero * 100, c.run)), c.entries) << c.what;
}

// Places are per split within the class. At 31, runner 4's 90 s is first, runner 1's 100 s second,
// and runners 2 and 3 share third at 110 s. At 32 the order is 2, 1, 3. At the finish 1 leads and
// 2 and 3 share second at 1100 s. Runner 4 has no entry after the missing 32. Runner 6, without
// result, still places first at both D21 controls but has no finish entry.
TEST(RehearsalExpectation, SplitPlacesPerClassShareTiesAndFollowTheHandCorrections) {
    // Course 31, 32; each runner's punches (seconds after the 10:00 start) and finish.
    struct Runner {
        int number;
        const char* cls;
        std::vector<std::pair<int, int32_t>> punches;
        int32_t finish;
    } runners[] = {{1, "H21", {{31, 100}, {32, 200}}, 1000},
                   {2, "H21", {{31, 110}, {32, 190}}, 1100},
                   {3, "H21", {{31, 110}, {32, 250}}, 1100},
                   {4, "H21", {{31, 90}}, 1200},  // 32 missing: a place at 31 only
                   {5, "D21", {{31, 120}, {32, 130}}, 900},
                   {6, "D21", {{31, 100}, {32, 125}}, -60}};  // finish before the start: no result, punches count
    RacePlan plan;
    plan.zeroSeconds = kZero;
    for (const Runner& r : runners) {
        PlannedRunner p;
        p.starter.number = r.number;
        p.starter.chip = 100000 + r.number;
        p.starter.className = r.cls;
        p.starter.startTime = 0;
        p.starter.controls = {31, 32};
        plan.runners.push_back(p);
        CardRead c;
        c.chip = p.starter.chip;
        c.runnerNumber = r.number;
        c.punches = At(r.punches);
        // A negative finish, as for runner 6, lies before the 10:00 start.
        c.finishPunch = kZero + r.finish;
        plan.reads.push_back(c);
    }
    plan.corrections.push_back({1, CorrectionKind::Disqualify, 0});   // keeps his time: still first at the finish
    // Moving runner 3's finish to 1050 s puts him second at the finish, ahead of runner 2's 1100
    // s, who drops to third; the places at the controls stay as they were.
    plan.corrections.push_back({3, CorrectionKind::Finish, kZero + 1050});
    auto places = [](const Expected& e) {
        std::string out;
        for (const ExpectedSplit& s : e.splits) out += std::to_string(s.place) + " ";
        return out;
    };
    const Expectation before = Expect(plan, false), after = Expect(plan, true);
    EXPECT_FALSE(before.runners.at(6).HasResult());
    const std::pair<int, const char*> wantBefore[] = {{1, "2 2 1 "}, {2, "3 1 2 "}, {3, "3 3 2 "}, {4, "1 "},
                                                      {5, "2 2 1 "}, {6, "1 1 "}};
    for (const auto& [n, want] : wantBefore) EXPECT_EQ(places(before.runners.at(n)), want) << "nr " << n;
    const std::pair<int, const char*> wantAfter[] = {{1, "2 2 1 "}, {2, "3 1 3 "}, {3, "3 3 2 "}};
    for (const auto& [n, want] : wantAfter) EXPECT_EQ(places(after.runners.at(n)), want) << "nr " << n;
    // 1050 s is 105000 hundredths.
    EXPECT_EQ(after.runners.at(3).splits.back().time, 105000);

    // A board holding 2 and 3 only places them among themselves.
    const Expectation two = after.Among({2, 3});
    ASSERT_EQ(two.runners.size(), 2u);
    EXPECT_EQ(two.runners.at(3).place, 1);
    EXPECT_EQ(two.runners.at(2).place, 2);
}

}  // namespace
}  // namespace orv::rehearsal
