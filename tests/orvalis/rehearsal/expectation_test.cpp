// The rehearsal's own expectation: missing controls by order, statuses, running times, the penalty rule, the
// answers a station must get, and places per class with shared ties, before and after hand corrections.
#include <gtest/gtest.h>

#include "orvalis/rehearsal/expectation.h"

namespace orv::rehearsal {
namespace {

constexpr int32_t kZero = 36000;  // 10:00:00

std::vector<Punch> Punches(const std::vector<int>& codes) {
    std::vector<Punch> out;
    for (size_t i = 0; i < codes.size(); ++i) out.push_back({codes[i], kZero + 60 * static_cast<int32_t>(i + 1)});
    return out;
}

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
        c.finishPunch = r.finish ? kZero + r.runSeconds : -1;
        plan.reads.push_back(c);
    }
    return plan;
}

const std::vector<int> kAll = {31, 32, 33};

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
    EXPECT_EQ(x.runners.at(5).ResultKey(), "MP");
    EXPECT_EQ(x.runners.at(1).ResultKey(), "0:30:00");
}

TEST(RehearsalExpectation, StationAnswersNameTheServersRefusals) {
    RacePlan plan = PlanOf({{1, "H21", 1800, kAll}, {2, "H21", 1800, kAll, false}, {3, "H21", -60, kAll}});
    CardRead unknown;
    unknown.chip = 999999;
    unknown.finishPunch = kZero + 100;
    plan.reads.push_back(unknown);
    const Expectation x = Expect(plan);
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
    EXPECT_EQ(x.runners.at(1).penalty, 30000);
    EXPECT_EQ(x.runners.at(1).Total(), 210000);
    EXPECT_EQ(x.runners.at(2).status, kMisPunch);
    EXPECT_EQ(x.runners.at(2).penalty, 0);
}

TEST(RehearsalExpectation, HandCorrectionsMovePlacesOnlyOnceTheyAreIn) {
    RacePlan plan = PlanOf({{1, "H21", 1800, kAll}, {2, "H21", 1860, kAll}, {3, "H21", 1920, kAll}});
    plan.corrections.push_back({1, CorrectionKind::Disqualify, 0});
    plan.corrections.push_back({3, CorrectionKind::Finish, kZero + 1700});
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
    CardRead again = plan.reads[0];
    again.reread = true;
    plan.reads.push_back(again);
    const Expectation x = Expect(plan);
    EXPECT_EQ(x.runners.at(1).place, 2);
    EXPECT_EQ(x.runners.at(1).time, 180000);
    EXPECT_TRUE(x.answers[2].result);
}

}  // namespace
}  // namespace orv::rehearsal
