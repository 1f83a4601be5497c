// The race plan: the same seed gives the same race; a race of a few hundred runners carries every fault, a tie
// for second place, re-reads, unknown cards and both kinds of hand correction; cards follow their courses.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "orvalis/rehearsal/race_plan.h"
#include "orvalis/rehearsal/race_run.h"

namespace orv::rehearsal {
namespace {

std::vector<Starter> Starters(int n) {
    std::vector<Starter> out;
    for (int i = 1; i <= n; ++i) {
        Starter s;
        s.number = i;
        s.chip = 2000000 + i;
        s.className = "C" + std::to_string(i % 6);
        s.startTime = 6000 * (i % 90);
        const int k = i % 6;  // each class its own course
        s.controls = {31 + k, 40 + k, 50 + k, 60 + k, 70 + k, 80 + k};
        out.push_back(s);
    }
    return out;
}

TEST(RehearsalPlan, SameSeedSameRace) {
    const RacePlan a = MakeRacePlan(Starters(100), 36000, 0, {7, 0});
    const RacePlan b = MakeRacePlan(Starters(100), 36000, 0, {7, 0});
    ASSERT_EQ(a.reads.size(), b.reads.size());
    for (size_t i = 0; i < a.reads.size(); ++i) EXPECT_EQ(SimulatorCommand(a.reads[i]), SimulatorCommand(b.reads[i]));
}

TEST(RehearsalPlan, ABigEnoughRaceHasEveryFault) {
    const RacePlan plan = MakeRacePlan(Starters(300), 36000, 0, {3, 0});
    std::set<Fault> faults;
    for (const PlannedRunner& r : plan.runners) faults.insert(r.fault);
    EXPECT_EQ(faults.size(), 6u);
    size_t rereads = 0, unknown = 0;
    std::set<int32_t> chips;
    for (const PlannedRunner& r : plan.runners) chips.insert(r.starter.chip);
    for (size_t i = 0; i < plan.reads.size(); ++i) {
        rereads += plan.reads[i].reread ? 1 : 0;
        if (plan.reads[i].runnerNumber == 0) {
            ++unknown;
            EXPECT_FALSE(chips.count(plan.reads[i].chip));
        }
        if (i > 0) {
            EXPECT_LE(plan.reads[i - 1].due, plan.reads[i].due);
        }
    }
    EXPECT_GT(rereads, 0u);
    EXPECT_GT(unknown, 0u);
    std::set<CorrectionKind> kinds;
    for (const HandCorrection& c : plan.corrections) kinds.insert(c.kind);
    EXPECT_EQ(kinds.size(), 2u);
    // Second place tied in each class.
    std::map<std::string, std::multiset<int32_t>> clean;
    for (const PlannedRunner& r : plan.runners)
        if (r.fault == Fault::Clean) clean[r.starter.className].insert(r.runSeconds);
    for (const auto& [cls, times] : clean) {
        auto it = times.begin();
        const int32_t first = *it++, second = *it++, third = *it;
        EXPECT_LT(first, second) << cls;
        EXPECT_EQ(second, third) << cls;
    }
}

TEST(RehearsalPlan, ARunnerMovedToAnotherClassRunsItsCourse) {
    const RacePlan plan = MakeRacePlan(Starters(300), 36000, 0, {5, 0});
    ASSERT_FALSE(plan.classChanges.empty());
    for (const ClassChange& c : plan.classChanges) {
        EXPECT_NE(c.fromClass, c.toClass);
        const int k = std::stoi(c.toClass.substr(1));
        for (const CardRead& card : plan.reads) {
            if (card.runnerNumber != c.number) continue;
            ASSERT_FALSE(card.punches.empty());
            EXPECT_EQ(card.punches.front().code, 31 + k) << "nr " << c.number;
        }
    }
}

TEST(RehearsalPlan, CardsThatCannotBeReadAreNotPlanned) {
    std::vector<Starter> s = Starters(3);
    s[0].chip = 150000;          // series 1 of the oldest card: read back without its series
    s[1].startTime = -1;         // no start time
    s[2].controls.assign(40, 31);  // more punches than the card holds
    const RacePlan plan = MakeRacePlan(s, 36000, 0, {1, 0});
    for (const PlannedRunner& r : plan.runners) EXPECT_EQ(r.fault, Fault::NotRead) << r.starter.number;
}

}  // namespace
}  // namespace orv::rehearsal
