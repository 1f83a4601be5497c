// Automatic result printing on crafted classes: the print decisions, started and finished
// counts, places around out-of-competition runners, the best possible total and safe
// places in day and total mode, the printed lines and the settings file.
#include "orvalis/results/auto_print.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

constexpr int kZero = 10 * 360000;                     // 10:00:00
const LocalDateTime kNow{2026, 6, 1, 11, 0, 0, 0};     // one hour after the zero time
// One minute in hundredths of a second (60 × 100), the unit of every time here: 30 * kMin = 180000
// is a 30:00 run.
constexpr int kMin = 6000;

// Odd numbers get the club "OK" and even numbers none, so the printed lines show both forms. The
// last name holds a two-byte UTF-8 letter, which lets the line tests check upper-casing and column
// padding on multibyte text.
AutoRow Row(const char* cls, int number, int total, int status, int start = 0, int eday = 1, bool oob = false) {
    AutoRow r;
    r.number = number;
    r.eday = eday;
    r.class_ = cls;
    r.firstname = "Runner";
    r.lastname = "n\xC3\xB5mme" + std::to_string(number);
    r.club = number % 2 ? "OK" : "";
    r.totaltime = total;
    r.status = status;
    r.starttime = start;
    r.oob = oob;
    return r;
}

// A finished runner and one still out since `start`.
AutoRow Done(const char* cls, int n, int total) { return Row(cls, n, total, 0); }
// A runner out has total -1 and status 9 with a real start. The same status with start -1 is a
// non-starter, as the counts test shows. Starts are relative to the zero time, and kNow is 360000
// after it, so start 360000 - 30 * kMin means 30 minutes on the course.
AutoRow Out(const char* cls, int n, int start) { return Row(cls, n, -1, 9, start); }

// The `safe` argument lands in PrisePos. Defaults of zero make an entry that was never printed,
// with nothing recorded as started or finished.
TAutoPrint Entry(const char* name, int start = 0, int finish = 0, int print = 0, int safe = 0, int prizes = 0) {
    TAutoPrint p;
    p.Name = name;
    p.Start = start;
    p.Finish = finish;
    p.Print = print;
    p.PrisePos = safe;
    p.prizes = prizes;
    return p;
}

// The first field is the race day (the totals test sets it to 2), followed by the clock reading
// kNow, the zero time kZero and the force flag. The last field stays 0.
CheckInput Input(bool force = false) { return CheckInput{1, kNow, kZero, force, 0}; }

// Takes every row [0, size) of one class at an absolute now of 11:00, with kZero as the zero time.
// A runner's time out is therefore now − zero − start, so the start values in the tables below
// translate directly into minutes on the course.
ClassEvaluation Evaluate(const std::vector<AutoRow>& rows, bool totals = false, int day = 1) {
    const int now = 11 * 360000;
    return EvaluateClass("H21", CollectRunners(rows, 0, rows.size(), day, totals, now, kZero), totals);
}

// One row of the print-decision table. `finished` is the class's current finished count, compared
// with `print`, the count at the last print.
struct DecisionCase {
    const char* name;
    int print;                // TAutoPrint.Print before
    int minutesSincePrint;    // -1: never printed
    int finished;
    bool active, allResults, force;
    bool expected;
};

// All rows use minres 4 and maxtime 5. New results are finished minus print. Within 5 minutes, 14
// − 10 = 4 new waits but 15 − 10 = 5 prints, so more than minres is needed. After 6 minutes, a
// single new result (11 − 10) is enough. With no new result, even 60 minutes waits. A Print of -1
// only prints with force; without it, 3 new after 1 minute waits.
const DecisionCase kDecisions[] = {
    {"NeverPrintedPrintsTheFirstResult", 0, -1, 1, true, false, false, true},
    {"FourNewWithinMaxTimeWait", 10, 1, 14, true, false, false, false},
    {"TheFifthNewPrints", 10, 1, 15, true, false, false, true},
    {"OneNewAfterMaxTimePrints", 10, 6, 11, true, false, false, true},
    {"NoNewAfterMaxTimeWaits", 10, 60, 10, true, false, false, false},
    {"AllResultsPrintsEveryCheck", 10, 1, 10, true, true, false, true},
    {"InactiveNeverPrintsByItself", 0, -1, 30, false, true, false, false},
    {"PrintNowForcesEvenInactive", -1, 1, 1, false, false, true, true},
    {"PrintNowWithoutForceNeedsResults", -1, 1, 2, true, false, false, false},
    {"ClearedCounterPrintsWithEnough", 0, 1, 5, true, false, false, true},
};

class Decisions : public ::testing::TestWithParam<DecisionCase> {};

// LastPrint is built by moving kNow back by whole minutes within the same day. This stays valid
// while minutesSincePrint ≤ 660, and the table uses at most 60.
TEST_P(Decisions, FollowTheRules) {
    const DecisionCase& c = GetParam();
    TAutoPrint entry;
    entry.Print = c.print;
    entry.Active = c.active;
    if (c.minutesSincePrint >= 0) {
        LocalDateTime t = kNow;
        // For example, 6 minutes gives 660 − 6 = 654, which is 10:54.
        const int minuteOfDay = 11 * 60 - c.minutesSincePrint;
        t.hour = minuteOfDay / 60;
        t.minute = minuteOfDay % 60;
        entry.LastPrint = t;
    }
    // The thresholds the table rows were computed against. Changing them changes every expected
    // value.
    AutoPrintSettings s;
    s.minres = 4;
    s.maxtime = 5;
    s.allresults = c.allResults;
    EXPECT_EQ(DecidePrint(entry, c.finished, s, kNow, c.force), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Decisions, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

// `safe` is the place count EvaluateClass reports as fixed: -1 means all places, 0 means none.
// `text` is how SafeText prints that count.
struct SafeCase {
    const char* name;
    int outFor;  // minutes on the course so far; 0: nobody out
    int safe;
    const char* text;
};

// The leader has 28:00 and the second runner 31:00. After 30 minutes out, the runner can no longer
// beat 28:00 but can still beat 31:00, so only place 1 is safe. After 25 minutes the runner could
// still win, so no place is safe. With nobody out, every place is fixed.
const SafeCase kSafe[] = {
    {"OutLongerThanTheLeaderKeepsOnePlace", 30, 1, "1"},
    {"OutShorterThanTheLeaderKeepsNone", 25, 0, "na"},
    {"NobodyOutMakesAllSafe", 0, -1, " ->| "},
};

class SafePlaces : public ::testing::TestWithParam<SafeCase> {};

TEST_P(SafePlaces, InDayMode) {
    const SafeCase& c = GetParam();
    std::vector<AutoRow> rows{Done("H21", 1, 31 * kMin), Done("H21", 2, 28 * kMin)};
    // With outFor 30, the start is 360000 − 180000 = 180000, which is 30 minutes before now.
    if (c.outFor > 0) rows.push_back(Out("H21", 3, 360000 - c.outFor * kMin));
    const ClassEvaluation e = Evaluate(rows);
    EXPECT_EQ(e.safe, c.safe);
    EXPECT_EQ(SafeText(e.safe), c.text);
    EXPECT_EQ(e.finished, 2);
    // A runner still out counts as started but not as finished.
    EXPECT_EQ(e.started, c.outFor > 0 ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(Table, SafePlaces, ::testing::ValuesIn(kSafe),
                         [](const auto& info) { return std::string(info.param.name); });

// Status rows carry status × 100000000 in the total, for example 600300000 = 6 × 100000000 +
// 300000, so they sort after every real time.
TEST(AutoPrint, CountsLeaveOutNonStartersAndCountRunnersOut) {
    const ClassEvaluation e = Evaluate({Done("H21", 1, 30 * kMin), Row("H21", 2, 700000000, 7),
                                        Row("H21", 3, 600300000, 6), Out("H21", 4, 0), Row("H21", 5, -1, 9, -1)});
    // Started: everyone but the non-starter. Finished: the finisher and the disqualified
    // runner (a status result counts as finished).
    EXPECT_EQ(e.started, 4);
    EXPECT_EQ(e.finished, 2);
}

// Runner 2 is out of competition (oob). It keeps its row in time order but gets place -1. The next
// runner still gets place 3, and the 32:00 tie shares place 3.
TEST(AutoPrint, OutOfCompetitionTakesNoPlaceButItsPosition) {
    std::vector<AutoRow> rows{Done("H21", 1, 30 * kMin), Row("H21", 2, 31 * kMin, 0, 0, 1, true),
                              Done("H21", 3, 32 * kMin), Done("H21", 4, 32 * kMin)};
    const ClassEvaluation e = Evaluate(rows);
    ASSERT_EQ(e.runners.size(), 4u);
    EXPECT_EQ(e.runners[0].place, 1);
    EXPECT_EQ(e.runners[1].place, -1);
    EXPECT_EQ(e.runners[2].place, 3);
    EXPECT_EQ(e.runners[3].place, 3);

    AutoPrintConfig cfg;
    cfg.classes.push_back(Entry("H21"));
    // A fresh entry (Print 0, never printed) with at least one finisher is due, so the plan holds
    // exactly this class.
    const CheckPlan plan = PlanCheck(cfg, rows, Input());
    ASSERT_EQ(plan.job.classes.size(), 1u);
    const PrintedClass& pc = plan.job.classes[0];
    // The header holds the class, the check time, two counts (both 4 here, because nobody is out)
    // and the SafeText of -1.
    EXPECT_EQ(pc.header, "H21(2026-06-01 11:00:00::4/4/[ ->| ])");
    ASSERT_EQ(pc.lines.size(), 4u);
    // The name part "Runner NÕMME1 (OK)" is 18 characters but 19 bytes. Padding it to 45 with 45 −
    // 18 spaces shows that widths count characters, not bytes. The last name is printed in upper
    // case.
    EXPECT_EQ(pc.lines[0], "  1. 00:30.00    Runner N\xC3\x95MME1 (OK)" + std::string(45 - 18, ' ') + " ");
    // The out-of-competition row has a blank place field of the same width as "  1. ", so the time
    // column stays aligned.
    EXPECT_EQ(pc.lines[1].substr(0, 17), "     00:31.00    ");
    EXPECT_EQ(pc.lines[2].substr(0, 5), "  3. ");
    EXPECT_EQ(pc.lines[3].substr(0, 5), "  3. ");
}

TEST(AutoPrint, TotalsAddTheDaysAndCountThePreviousTotalOfRunnersOut) {
    CheckInput in = Input();
    in.day = 2;
    // The three runners' totals are 50:00 for runner 1, 25:00 plus the time out for runner 2, and
    // 62:00 for runner 3.
    std::vector<AutoRow> rows{
        Row("H21", 1, 30 * kMin, 0, 0, 1), Row("H21", 1, 20 * kMin, 0, 0, 2),   // total 50:00
        Row("H21", 2, 25 * kMin, 0, 0, 1), Row("H21", 2, -1, 9, 300000, 2),     // 25:00 + out 10:00 so far
        Row("H21", 3, 40 * kMin, 0, 0, 1), Row("H21", 3, 22 * kMin, 0, 0, 2),   // total 62:00
    };
    // Day 2 with totals on, so each runner's two rows are merged into one evaluation entry.
    const ClassEvaluation e =
        EvaluateClass("H21", CollectRunners(rows, 0, rows.size(), 2, true, 11 * 360000, kZero), true);
    EXPECT_EQ(e.finished, 2);
    EXPECT_EQ(e.started, 3);
    ASSERT_EQ(e.runners.size(), 3u);
    EXPECT_EQ(e.runners[0].total, 50 * kMin);
    // Runner 2 started at 300000, so with now − zero = 360000 they have been out 60000, which is
    // 10:00. Their total of 35:00 so far can still beat 50:00.
    EXPECT_EQ(e.runners[0].place, 1);  // day place: 20:00 is the best day
    // Runner 2 can still reach 35:00 in total, so nobody is safe.
    EXPECT_EQ(e.safe, 0);

    AutoPrintConfig cfg;
    // daySum 1 selects the total layout: {day time, day place} followed by the running total.
    cfg.setup.daySum = 1;
    cfg.classes.push_back(Entry("H21"));
    const CheckPlan plan = PlanCheck(cfg, rows, in);
    ASSERT_EQ(plan.job.classes.size(), 1u);
    const std::vector<std::string>& lines = plan.job.classes[0].lines;
    ASSERT_EQ(lines.size(), 2u);  // the runner still out has no line
    // Runner 3's 40:00 + 22:00 prints as 01:02.00, so hours appear once a total passes 60 minutes.
    EXPECT_EQ(lines[0], " 1.Runner N\xC3\x95MME1 (OK)" + std::string(35 - 18, ' ') + "{00:20.00      1} 00:50.00");
    EXPECT_EQ(lines[1].substr(0, 3), " 2.");
    EXPECT_NE(lines[1].find("{00:22.00      2} 01:02.00"), std::string::npos);
}

// D21 has rows but no entry, so PlanCheck reports it in `added`. ApplyCheck appends it, which is
// why there are 2 classes afterwards.
TEST(AutoPrint, ApplyKeepsAFailedClassDue) {
    AutoPrintConfig cfg;
    cfg.classes.push_back(Entry("H21"));
    std::vector<AutoRow> rows{Done("H21", 1, 30 * kMin), Done("D21", 2, 40 * kMin)};
    CheckPlan plan = PlanCheck(cfg, rows, Input());
    EXPECT_EQ(plan.added, std::vector<std::string>{"D21"});  // a class added after the list was made
    // With the print result false, Finish is recorded but Print and LastPrint stay untouched. The
    // next PlanCheck therefore still finds both classes due.
    ApplyCheck(cfg, plan, kNow, false);
    ASSERT_EQ(cfg.classes.size(), 2u);
    EXPECT_EQ(cfg.classes[0].Finish, 1);
    EXPECT_EQ(cfg.classes[0].Print, 0);
    EXPECT_FALSE(cfg.classes[0].LastPrint);
    plan = PlanCheck(cfg, rows, Input());
    EXPECT_EQ(plan.job.classes.size(), 2u);  // still due
    // After a successful print, Print takes the finished count (1 for each class). With nothing
    // new, the third plan is empty.
    ApplyCheck(cfg, plan, kNow, true);
    EXPECT_EQ(cfg.classes[0].Print, 1);
    EXPECT_EQ(cfg.classes[1].Print, 1);
    EXPECT_TRUE(PlanCheck(cfg, rows, Input()).job.Empty());
}

// A hand-edited list may name a class twice: the check decides on the entry it then updates.
TEST(AutoPrint, ARepeatedClassIsDecidedAndUpdatedOnItsFirstEntry) {
    // The first H21 entry is inactive, so it decides "no print" even though the second, active
    // entry would print. Only the first entry's Finish changes.
    AutoPrintConfig cfg;
    cfg.classes.push_back(Entry("H21"));
    cfg.classes.back().Active = false;
    cfg.classes.push_back(Entry("H21"));
    std::vector<AutoRow> rows{Done("H21", 1, 30 * kMin)};
    CheckPlan plan = PlanCheck(cfg, rows, Input());
    EXPECT_TRUE(plan.job.Empty());
    ApplyCheck(cfg, plan, kNow, false);
    EXPECT_EQ(cfg.classes[0].Finish, 1);
    EXPECT_EQ(cfg.classes[1].Finish, 0);
}

TEST(AutoPrint, SettingsFileRoundTripAndBadValues) {
    AutoPrintConfig cfg;
    cfg.setup.interval = 7;
    cfg.setup.daySum = 1;
    cfg.setup.landscape = true;
    // The arguments are start 12, finish 10, print 9, safe place 2 and prizes 3.
    TAutoPrint p = Entry("H21", 12, 10, 9, 2, 3);
    p.LastPrint = LocalDateTime{2026, 6, 1, 12, 5, 9, 0};
    p.Active = false;
    cfg.classes.push_back(p);
    IniFile ini;
    WriteAutoResConfig(cfg, ini);
    const AutoPrintConfig back = ReadAutoResConfig(IniFile::Parse(ini.ToText()));
    EXPECT_EQ(back.setup.interval, 7);
    EXPECT_EQ(back.setup.daySum, 1);
    EXPECT_TRUE(back.setup.landscape);
    ASSERT_EQ(back.classes.size(), 1u);
    EXPECT_EQ(back.classes[0].Name, "H21");
    EXPECT_EQ(back.classes[0].Print, 9);
    EXPECT_FALSE(back.classes[0].Active);
    EXPECT_EQ(back.classes[0].LastPrint->minute, 5);
    // A LastCheck that was never set is written as nothing and read back as unset.
    EXPECT_FALSE(back.classes[0].LastCheck);
    EXPECT_EQ(ClassListLine(back.classes[0]), "H21        s:  12 f:  10 p:   9   2/ 0 (2026-06-01 12:05:09)");

    // Each bad value falls back to a default: interval 0 becomes 5, a non-numeric minres becomes
    // 4, fontsize 500 becomes 16 and day_sum 3 becomes 0. An unreadable LastPrint becomes unset. A
    // count of 2 with only section [1] still yields two classes, the missing one named "*".
    const AutoPrintConfig bad = ReadAutoResConfig(IniFile::Parse(
        "[setup]\ninterval=0\nminres=abc\nfontsize=500\nday_sum=3\ncount=2\n[1]\nName=H21\nLastPrint=yesterday\n"));
    EXPECT_EQ(bad.setup.interval, 5);
    EXPECT_EQ(bad.setup.minres, 4);
    EXPECT_EQ(bad.setup.fontsize, 16);
    EXPECT_EQ(bad.setup.daySum, 0);
    ASSERT_EQ(bad.classes.size(), 2u);
    EXPECT_FALSE(bad.classes[0].LastPrint);
    EXPECT_EQ(bad.classes[1].Name, "*");
    // The settings file sits in the event folder, named after the race day.
    EXPECT_EQ(AutoResConfigPath("/ev", 2), "/ev/2_autores.cfg");
}

// Starts 10 + 5 = 15, finishes 4 + 5 = 9, and the difference 6 is the number still out.
TEST(AutoPrint, CountsLineSumsTheClasses) {
    AutoPrintConfig cfg;
    cfg.classes.push_back(Entry("A", 10, 4));
    cfg.classes.push_back(Entry("B", 5, 5));
    EXPECT_EQ(CountsLine(cfg), "  15-   9=   6");
}

}  // namespace
}  // namespace orv
