// Manual result entry on the test event: the entry rules as a table (times with and without
// "Local time", status, penalty, points, refused finish before start), look-up, numbers
// that no runner has or that two runners share, and the typed-text readers.
#include "orvalis/server/manual_entry.h"

#include <gtest/gtest.h>

#include "event_fixture.h"

namespace orv {
namespace {

class ManualEntryTest : public ::testing::Test {
protected:
    // fx_ and clock_ are declared before tdm_, so both exist when this initializer uses them; the
    // fixed clock keeps time-dependent output the same on every run.
    ManualEntryTest() : tdm_(TdmData::Open(fx_.Dir(), "", 2, clock_)) {}
    test::ServerEventFixture fx_;
    FixedClock clock_{LocalDateTime{2026, 6, 1, 12, 0, 0, 0}};
    TdmData tdm_;
};

// One row per entry rule: the SQL that prepares the row, the typed entry, and what ApplyEntry must
// report and leave in the Result table.
struct EntryCase {
    const char* name;
    const char* setup;  // SQL run first (empty: none)
    int race, number;
    EntryPage page;
    int value;
    const char* typed;
    bool localTime;
    bool stored;
    const char* log;
    const char* notification;
    // -1 when the runner has no total, as in the start, refused and points cases.
    int64_t total;  // stored totaltime afterwards
    int status;     // stored status afterwards
};

// Times are hundredths of a second: 11:05:00 local is 11*360000+5*6000 = 3990000, and race 1's
// zero time of 10:00:00 leaves 390000 (01:05.00); race 2 gives 30000, so its zero time is
// 11:00:00. The DQ total 600412300 is 6*100000000 plus the kept time 412300, and the penalty case
// adds 12000 to 300000 for 312000.
const EntryCase kCases[] = {
    {"LocalFinishAfterZeroTime", "", 1, 1, EntryPage::Finish, 11 * 360000 + 5 * 6000, "11:05:00", true, true,
     "1=Finish:->11:05:00 =>01:05.00", "Z 1;390000;-2;0", 390000, 0},
    {"RaceTwoHasItsOwnZeroTime", "", 2, 1, EntryPage::Finish, 11 * 360000 + 5 * 6000, "11:05:00", true, true,
     "1=Finish:->11:05:00 =>00:05.00", "Z 1;30000;-2;0", 30000, 0},
    {"FinishWithoutLocalTime", "", 1, 1, EntryPage::Finish, 390000, "1:05:00", false, true,
     "1=Finish:->1:05:00 =>01:05.00", "Z 1;390000;-2;0", 390000, 0},
    {"DisqualificationKeepsTheTime",
     "UPDATE Result SET finishtime=412300, time=412300, totaltime=412300, status=0 WHERE number=1 AND eday=1", 1, 1,
     EntryPage::Status, 6, "DQ", false, true, "1=Status:OK>DQ =>DQ", "Z 1;412300;-2;6", 600412300, 6},
    {"StartNotifiesKindMinusThree", "", 1, 6, EntryPage::Start, 9000, "0:01:30", false, true,
     "6=Start:00:01:00>0:01:30 =>", "Z 6;9000;-3;0", -1, 9},
    {"FinishBeforeStartIsRefused", "UPDATE Result SET starttime=60000 WHERE number=1 AND eday=1", 1, 1,
     EntryPage::Finish, 30000, "0:05:00", false, false, "1=ERROR::Check times (start/finish)", "", -1, 9},
    {"PenaltyAddsToTheTotal",
     "UPDATE Result SET finishtime=300000, time=300000, totaltime=300000, status=0 WHERE number=1 AND eday=1", 1, 1,
     EntryPage::Penalty, 12000, "0:02:00", false, true, "1=Penalty:00:00:00>0:02:00 =>00:52.00", "Z 1;312000;-2;0",
     312000, 0},
    {"PointsSendNothing", "", 1, 2, EntryPage::Points, 45, "45", false, true, "2=Points:0>45 =>", "", -1, 9},
};

class ManualEntryCases : public ManualEntryTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ManualEntryCases, AppliesTheRule) {
    const EntryCase& c = GetParam();
    // An empty setup string means the case runs on the fixture as it is.
    if (*c.setup) fx_.Exec(c.setup);
    EntryInput in{c.page, c.value, c.typed, c.localTime};
    const EntryOutcome out = ApplyEntry(tdm_, c.race, c.number, in, 0);
    EXPECT_TRUE(out.found);
    EXPECT_EQ(out.stored, c.stored);
    EXPECT_EQ(out.logLine, c.log);
    EXPECT_EQ(out.notification, c.notification);
    const std::string where = " FROM Result WHERE number=" + std::to_string(c.number) + " AND eday=" + std::to_string(c.race);
    EXPECT_EQ(fx_.QueryInt("SELECT totaltime" + where), c.total);
    EXPECT_EQ(fx_.QueryInt("SELECT status" + where), c.status);
    // Even after a race 2 entry the current race is back at 1.
    EXPECT_EQ(tdm_.CurrentRace(), 1);  // the entry's race is current only while it is applied
}

// The third argument names each instance after its case, so a failure shows the rule by name.
INSTANTIATE_TEST_SUITE_P(Table, ManualEntryCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualEntryTest, RefusedFinishStoresNothing) {
    fx_.Exec("UPDATE Result SET starttime=60000 WHERE number=1 AND eday=1");
    ApplyEntry(tdm_, 1, 1, {EntryPage::Finish, 30000, "0:05:00", false}, 0);
    EXPECT_EQ(fx_.QueryInt("SELECT finishtime FROM Result WHERE number=1 AND eday=1"), -1);
}

// Each case resets the finish and sets or clears the punches before entering, so a finish stored
// by one case cannot affect the next.
TEST_F(ManualEntryTest, FinishBeforeTheLastPunchNeedsForce) {
    // One hour is 360000 and one minute 6000; the last punch 4273300 is 11*kH+52*kM+1300, that is
    // 11:52:13.
    constexpr int kH = 360000, kM = 6000;
    // Race 1 starts at 10:00:00; runner 1 punched 31 at 11:40:00, 32 at 11:52:13, an extra
    // punch at 11:45:00 and has a missing control without a time.
    const char* punches =
        "UPDATE Result SET c_1_nr=31, c_1_time=4200000, c_1_status=1, c_2_nr=99, c_2_time=4230000, c_2_status=4, "
        "c_3_nr=32, c_3_time=4273300, c_3_status=1, c_4_nr=33, c_4_time=-1, c_4_status=3 WHERE number=1 AND eday=1";
    struct Case {
        const char* name;
        bool withPunches;
        int value;  // typed finish
        bool localTime, force;
        bool refused;
        int64_t finish;  // stored afterwards
    };
    // The punch at exactly 11:52:13 is accepted, so only a finish strictly before it is refused;
    // stored finishes are relative to 10:00:00, so 11:55 local becomes kH+55*kM.
    const Case cases[] = {
        {"a minute before the last punch", true, 11 * kH + 51 * kM + 13 * 100, true, false, true, -1},
        {"the same without local time", true, 1 * kH + 51 * kM, false, false, true, -1},
        {"at the last punch", true, 11 * kH + 52 * kM + 13 * 100, true, false, false, kH + 52 * kM + 1300},
        {"after the last punch", true, 11 * kH + 55 * kM, true, false, false, kH + 55 * kM},
        {"forced before the last punch", true, 11 * kH + 50 * kM, true, true, false, kH + 50 * kM},
        {"no punches", false, 10 * kH + 5 * kM, true, false, false, 5 * kM},
    };
    for (const Case& c : cases) {
        fx_.Exec("UPDATE Result SET finishtime=-1, time=-1, totaltime=-1, status=9 WHERE number=1 AND eday=1");
        // Without punch times there is nothing to compare, so a finish at 10:05 local is stored as
        // 5*kM.
        fx_.Exec(c.withPunches ? punches : "UPDATE Result SET c_1_time=-1, c_2_time=-1, c_3_time=-1 WHERE number=1");
        EntryInput in{EntryPage::Finish, c.value, "typed", c.localTime};
        in.force = c.force;
        // A refusal is expected as an EarlyFinishError that names the last punch time; returning
        // normally counts as a failure.
        if (c.refused) {
            try {
                ApplyEntry(tdm_, 1, 1, in, 0);
                ADD_FAILURE() << c.name << ": not refused";
            } catch (const EarlyFinishError& e) {
                EXPECT_NE(std::string(e.what()).find("before the last control punch at 11:52:13"), std::string::npos)
                    << c.name << ": " << e.what();
            }
        } else {
            EXPECT_TRUE(ApplyEntry(tdm_, 1, 1, in, 0).stored) << c.name;
        }
        EXPECT_EQ(fx_.QueryInt("SELECT finishtime FROM Result WHERE number=1 AND eday=1"), c.finish) << c.name;
    }
}

TEST_F(ManualEntryTest, UnknownNumbersChangeNothing) {
    // 0 and 99 have no runner; 7 has a runner but no race 1 row, as the look-up test below
    // confirms.
    for (int number : {0, 99, 7}) {  // 7 has no row of race 1
        const EntryOutcome out = ApplyEntry(tdm_, 1, number, {EntryPage::Status, 6, "DQ", false}, 0);
        EXPECT_FALSE(out.found) << number;
        EXPECT_TRUE(out.logLine.empty());
    }
    // The count of status 6 rows stays as the fixture left it, so none of the three DQ entries
    // wrote anything.
    EXPECT_EQ(fx_.QueryInt("SELECT COUNT(*) FROM Result WHERE status=6"), 1);
}

TEST_F(ManualEntryTest, ANumberOfTwoRunnersIsRefused) {
    // After this, number 1 belongs to two runners' rows, and the entry must throw rather than pick
    // one.
    fx_.Exec("UPDATE Result SET number=1 WHERE number=2");
    EXPECT_THROW(ApplyEntry(tdm_, 1, 1, {EntryPage::Status, 6, "DQ", false}, 0), EntryError);
    EXPECT_EQ(fx_.QueryInt("SELECT COUNT(*) FROM Result WHERE status=6"), 1);
}

// The finish 412345 shows as 01:08:43.4, so the last hundredth is dropped, and the penalty 6000
// shows as one minute; the typed number may carry surrounding spaces.
TEST_F(ManualEntryTest, LookUpShowsTheRunnerAndItsValues) {
    fx_.Exec("UPDATE Result SET finishtime=412345, penalty=6000, points=7 WHERE number=6 AND eday=1");
    const EntryLookup l = LookUpEntry(tdm_, 1, " 6 ", 1);
    EXPECT_TRUE(l.runnerFound);
    EXPECT_TRUE(l.resultFound);
    EXPECT_EQ(l.firstName, "First6");
    EXPECT_EQ(l.lastName, "Last6");
    EXPECT_EQ(l.className, "M35");
    EXPECT_EQ(l.coursenr, 103);
    EXPECT_EQ(l.statusText, "NA");
    EXPECT_EQ(l.start, "00:01:00.0");
    EXPECT_EQ(l.finish, "01:08:43.4");
    EXPECT_EQ(l.penalty, "00:01:00.0");
    EXPECT_EQ(l.points, 7);
}

TEST_F(ManualEntryTest, LookUpWithoutRunnerOrRowKeepsThePlaceholders) {
    for (const char* text : {"99", "abc", "", "1x"}) {
        const EntryLookup l = LookUpEntry(tdm_, 1, text, 0);
        EXPECT_FALSE(l.runnerFound) << text;
        // All three fields put together are six question marks: "1x" and the empty text are not
        // read as numbers.
        EXPECT_EQ(l.firstName + l.lastName + l.className, "?????" "?") << text;
    }
    const EntryLookup noRow = LookUpEntry(tdm_, 1, "7", 0);
    EXPECT_TRUE(noRow.runnerFound);
    EXPECT_FALSE(noRow.resultFound);
}

// One decimal digit is tenths (1.5 s is 150) and two are hundredths with a comma allowed
// (1:02:03,25 is 372325); minutes must have two digits and stay below 60, and the text must have
// hours, minutes and seconds, with no sign, no bare dot and no third decimal.
TEST(EntryText, TimesAreReadStrictly) {
    const std::pair<const char*, int> cases[] = {
        {"11:05:00", 3990000}, {"0:00:01.5", 150}, {"1:02:03,25", 372325}, {" 10:00:00 ", 3600000},
        {"11:5:00", -1},       {"11:65:00", -1},  {"1a:05:00", -1},       {"11:05", -1},
        {"11:05:00.", -1},     {"11:05:00.123", -1}, {"", -1},            {"-1:00:00", -1},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(ParseEntryTime(text).value_or(-1), want) << text;
}

// Names are matched case-insensitively and "-" stands for code 1; codes up to 9 are accepted, 12
// is not, and DSQ is not a name for DQ.
TEST(EntryText, StatusByTextOrCode) {
    EXPECT_EQ(ParseEntryStatus("dq").value_or(-1), 6);
    EXPECT_EQ(ParseEntryStatus("-").value_or(-1), 1);
    EXPECT_EQ(ParseEntryStatus("9").value_or(-1), 9);
    EXPECT_FALSE(ParseEntryStatus("12"));
    EXPECT_FALSE(ParseEntryStatus("DSQ"));
}

}  // namespace
}  // namespace orv
