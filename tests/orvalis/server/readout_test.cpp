// Card readouts ("s") through the dispatcher on a real event database: matching, penalty on
// marked courses, stored-status rules, start and finish sources, card clocks and errors.
#include <gtest/gtest.h>

#include "event_fixture.h"
#include "orvalis/server/dispatcher.h"

namespace orv {
namespace {

// Fixture that builds the store and dispatcher only on the first call to D(), so a test can change
// settings_ or the database before that. Resetting dispatcher_ makes the next call build a new
// store and dispatcher that see the settings as they are then.
class ReadoutTest : public ::testing::Test {
protected:
    // Builds a store over the fixture's event directory and a dispatcher for race 1, with every
    // log line collected in log_. It then sends "si", which must answer "OK"; the
    // CoursesAreThoseLoadedAtSi test shows the course descriptions are taken at that point.
    Dispatcher& D() {
        if (!dispatcher_) {
            store_ = std::make_unique<ServerStore>(fx_.Dir(), clock_);
            dispatcher_ = std::make_unique<Dispatcher>(*store_, settings_, store_->RaceContextOf(1), clock_,
                                                       [this](const std::string& l) { log_.push_back(l); });
            EXPECT_EQ(dispatcher_->Handle("si").lines.at(0), "OK");
        }
        return *dispatcher_;
    }
    std::string Read(const std::string& fields) {
        last_ = D().Handle("s " + fields);
        return last_.lines.empty() ? std::string("<none>") : last_.lines.back();
    }
    std::string Ask(const std::string& line) { return D().Handle(line).lines.back(); }
    // Reads one column of the runner's day-1 Result row straight from the database, bypassing the
    // dispatcher.
    int64_t Col(int number, const std::string& col) {
        return fx_.QueryInt("SELECT " + col + " FROM Result WHERE eday=1 AND number=" + std::to_string(number));
    }

    test::ServerEventFixture fx_;
    FixedClock clock_{LocalDateTime{2026, 6, 1, 12, 0, 0, 0}};
    ServerSettings settings_;
    std::unique_ptr<ServerStore> store_;
    std::unique_ptr<Dispatcher> dispatcher_;
    DispatchResult last_;
    std::vector<std::string> log_;
};

// Zero time of race 1 is 10:00:00; the finish 10:08:20 gives a running time of 50000.
constexpr const char* kFinish = "3650000";

// Card fields give times in seconds of the day, and the row stores hundredths. For example, the
// check 36050 is stored as checktime 3605000, and the punch at 36100 is stored as 3610000.
TEST_F(ReadoutTest, CleanReadoutIsStoredAndAnswered) {
    EXPECT_EQ(Read(std::string("1001;-1;36050;") + kFinish + ";8;3;31;36100;32;36200;33;36300"),
              "S 1001;3600000;3650000;50000;0;1;First1;Last1;H21;Club;False;3;31;3610000;1;32;3620000;1;33;3630000;1;"
              "100;200;300;400;");
    // The notification names runner number 1, running time 50000 and status 0.
    EXPECT_EQ(last_.notification, "Z 1;50000;-2;0");
    EXPECT_EQ(Col(1, "status"), 0);
    EXPECT_EQ(Col(1, "finishtime"), 50000);
    EXPECT_EQ(Col(1, "totaltime"), 50000);
    EXPECT_EQ(Col(1, "checktime"), 3605000);
    EXPECT_EQ(Col(1, "c_3_nr"), 33);
    // Slots after the last punch keep control 0 and time -1; slot 110 still has status 9.
    EXPECT_EQ(Col(1, "c_4_nr"), 0);
    EXPECT_EQ(Col(1, "c_4_time"), -1);
    EXPECT_EQ(Col(1, "c_110_status"), 9);
    EXPECT_NE(fx_.QueryText("SELECT datatime FROM Result WHERE eday=1 AND number=1"), "");
    EXPECT_EQ(Ask("d 1;1"), "D 1;1;H21;First1;Last1;Club;0;50000;50000;101;3610000;3620000;3630000;");
}

// One parameter row: the readout fields, the runner number, and the expected status, totaltime and
// penalty.
struct ReadoutCase {
    const char* name;
    const char* fields;
    int number;
    int status;
    int64_t total;
    int penalty;
};

// Test names show the case's name, not the bytes of the case.
void PrintTo(const ReadoutCase& c, std::ostream* os) { *os << c.name; }

class ReadoutRules : public ReadoutTest, public ::testing::WithParamInterface<ReadoutCase> {};

TEST_P(ReadoutRules, StatusTotalAndPenalty) {
    const ReadoutCase& c = GetParam();
    const std::string reply = Read(c.fields);
    ASSERT_EQ(reply.rfind("S ", 0), 0u) << reply;
    EXPECT_EQ(Col(c.number, "status"), c.status);
    EXPECT_EQ(Col(c.number, "totaltime"), c.total);
    EXPECT_EQ(Col(c.number, "penalty"), c.penalty);
    // Every case finishes at 3650000 against a 10:00:00 zero time, so the notified time is 50000
    // even where totaltime differs.
    EXPECT_EQ(last_.notification, "Z " + std::to_string(c.number) + ";50000;-2;" + std::to_string(c.status));
}

// A totaltime with a non-zero status is status times 100000000 plus the running time, e.g. 4 →
// 400050000 and 6 → 600050000. The marked-course penalty of 30000 is added to the time: 50000 +
// 30000 = 80000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadoutRules,
    ::testing::Values(
        ReadoutCase{"MissingControlIsMispunch", "1001;-1;0;3650000;8;2;31;36100;33;36300", 1, 4, 400050000, 0},
        ReadoutCase{"MarkedCourseGivesPenalty", "1002;-1;0;3650000;8;2;31;36100;33;36300", 2, 0, 80000, 30000},
        ReadoutCase{"MarkedCourseTooFewFound", "1002;-1;0;3650000;8;1;31;36100", 2, 4, 400050000, 0},
        ReadoutCase{"DisqualifiedStays", "1003;-1;0;3650000;8;3;31;36100;32;36200;33;36300", 3, 6, 600050000, 0},
        ReadoutCase{"MispunchClearedByClean", "1004;-1;0;3650000;8;3;31;36100;32;36200;33;36300", 4, 0, 50000, 0},
        ReadoutCase{"StoredMispunchWinsOverDnf", "1004;-1;0;3650000;8;0", 4, 4, 400050000, 0},
        ReadoutCase{"OptionalControlLeftOut", "1006;-1;0;3656000;8;2;31;36100;32;36300", 6, 0, 50000, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The penalty stored before the readout does not survive it; the readout sets its own penalty,
// here 0.
TEST_F(ReadoutTest, EarlierPenaltyIsReplaced) {
    fx_.Exec("UPDATE Result SET penalty=9000 WHERE eday=1 AND number=1");
    Read("1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300");
    EXPECT_EQ(Col(1, "penalty"), 0);
}

// The skipped control 32 takes slot 2 with time -100 and status 3, and the "d" reply then lists
// only the punch before the gap.
TEST_F(ReadoutTest, InsertedEntriesAreStoredWithoutTime) {
    Read("1001;-1;0;3650000;8;2;31;36100;33;36300");
    EXPECT_EQ(Col(1, "c_2_nr"), 32);
    EXPECT_EQ(Col(1, "c_2_time"), -100);
    EXPECT_EQ(Col(1, "c_2_status"), 3);
    EXPECT_EQ(Ask("d 1;1"), "D 1;1;H21;First1;Last1;Club;0;50000;400050000;101;3610000;");
}

// The punch at 3600 s (01:00:00) becomes 46800 s, i.e. 4680000. The finish at 16500 s becomes
// 59700 s, which is 23700 s after the zero time.
TEST_F(ReadoutTest, TwelveHourCardIsMappedOntoTheRaceDay) {
    // 01:00:00 on a 12-hour card with a 10:00:00 zero time is 13:00:00.
    Read("1001;-1;0;1650000;5;3;31;3600;32;3700;33;3800");
    EXPECT_EQ(Col(1, "c_1_time"), 4680000);
    EXPECT_EQ(Col(1, "finishtime"), (16500 + 43200 - 36000) * 100);
}

// A time of -99 is taken as that many seconds before midnight: 86400 - 99 = 86301 s, stored as
// 8630100.
TEST_F(ReadoutTest, PunchWithoutTimeIsMappedLikeAnyOther) {
    Read("1001;-1;0;3650000;8;3;31;-99;32;36200;33;36300");
    EXPECT_EQ(Col(1, "c_1_time"), (86400 - 99) * 100);
}

// With checkCourse off, controls 77 and 78, which are not on the course, still give status 0.
TEST_F(ReadoutTest, CheckCourseOffAcceptsAnything) {
    settings_.checkCourse = false;
    const std::string reply = Read("1001;-1;0;3650000;8;2;77;36100;78;36200");
    EXPECT_EQ(reply, "S 1001;3600000;3650000;50000;0;1;First1;Last1;H21;Club;False;2;77;3610000;1;78;3620000;1;");
    EXPECT_EQ(Col(1, "status"), 0);
}

// Of 111 punches only 110 fit, so the reply count is 110 and slot 110 holds 209 (100 + 109).
TEST_F(ReadoutTest, FullCardFitsTheRow) {
    settings_.checkCourse = false;
    std::string fields = "1001;-1;0;3650000;8;111";
    for (int i = 0; i < 111; ++i) fields += ";" + std::to_string(100 + i) + ";36100";
    const std::string reply = Read(fields);
    EXPECT_EQ(reply.rfind("S 1001;3600000;3650000;50000;0;1;First1;Last1;H21;Club;False;110;100;", 0), 0u) << reply;
    EXPECT_EQ(Col(1, "c_110_nr"), 209);
}

// The card start 3601050 gives starttime 1050 after zero time, while the finish of 70000 comes
// from the row instead of the card's -1. The time is 70000 - 1050 = 68950.
TEST_F(ReadoutTest, StartFromCardAndFinishFromRecord) {
    settings_.startPunch = true;
    settings_.finishFromRecord = true;
    fx_.Exec("UPDATE Result SET finishtime=70000 WHERE eday=1 AND number=1");
    Read("1001;3601050;0;-1;8;3;31;36100;32;36200;33;36300");
    EXPECT_EQ(Col(1, "starttime"), 1050);
    EXPECT_EQ(Col(1, "time"), 68950);
}

// The second case announces two punches but sends one pair, so the field count does not match.
TEST_F(ReadoutTest, ErrorReplies) {
    const struct {
        const char* fields;
        const char* reply;
    } cases[] = {
        {"1001;-1;0;3650000;8", "E \"Wrong parameters\""},
        {"1001;-1;0;3650000;8;2;31;36100", "E \"Wrong parameters\""},
        {"9999;-1;0;3650000;8;0", "E \"Wrong chip nr\";9999"},
        {"1007;-1;0;3650000;8;0", "E \"No result record\";1007"},
        {"1005;-1;0;3650000;8;0", "E \"No Start Time\";1005"},
        {"1001;-1;0;-1;8;0", "E \"No Finish Time\";1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(Read(c.fields), c.reply);
        EXPECT_TRUE(last_.notification.empty());
        EXPECT_FALSE(last_.close);
    }
    // None of the refusals touched runner 1's row, which keeps status 9.
    EXPECT_EQ(Col(1, "status"), 9);
    // A card without start punch while the start comes from the card.
    settings_.startPunch = true;
    // Forces a new dispatcher that sees startPunch, so the card's start of -1 now counts as a
    // missing start.
    dispatcher_.reset();
    EXPECT_EQ(Read("1001;-1;0;3650000;8;0"), "E \"No Start Time\";1001");
}

TEST_F(ReadoutTest, CourseUnknownToTheCache) {
    fx_.Exec("UPDATE Result SET coursenr=555 WHERE eday=1 AND number=1");
    EXPECT_EQ(Read("1001;-1;0;3650000;8;0"), "E \"No course/class description for runner\";1001");
}

TEST_F(ReadoutTest, CoursesAreThoseLoadedAtSi) {
    // Loads the courses before the change, so the change to course 101 is not seen and the clean
    // readout still gives status 0.
    D();
    fx_.Exec("UPDATE Course SET c2=35 WHERE coursenr=101");
    Read("1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300");
    EXPECT_EQ(Col(1, "status"), 0);
}

TEST_F(ReadoutTest, ImpossibleReadoutsFailAndLeaveTheRow) {
    std::string many = "1001;-1;0;3650000;8;112";
    for (int i = 0; i < 112; ++i) many += ";31;36100";
    // 112 punches is one more than the 111 that are accepted. Both readouts get only "ERR", close
    // the connection and report a ReadoutError, and the row keeps status 9.
    for (const std::string& fields : {many, std::string("1001;-1;0;3650000;256;0")}) {
        DispatchResult r = D().Handle("s " + fields);
        EXPECT_EQ(r.lines, std::vector<std::string>{"ERR"});
        EXPECT_TRUE(r.close);
        EXPECT_NE(r.failure.find("ReadoutError"), std::string::npos);
    }
    EXPECT_EQ(Col(1, "status"), 9);
}

// A dispatcher without a log callback and without "si" still loads the courses for its first
// readout.
TEST_F(ReadoutTest, ReadoutBeforeSiLoadsTheCourses) {
    store_ = std::make_unique<ServerStore>(fx_.Dir(), clock_);
    dispatcher_ = std::make_unique<Dispatcher>(*store_, settings_, store_->RaceContextOf(1), clock_);
    EXPECT_EQ(Read("1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300").substr(0, 29), "S 1001;3600000;3650000;50000;");
    EXPECT_EQ(Col(1, "status"), 0);
    // "si" still reloads them.
    fx_.Exec("UPDATE Course SET c2=35 WHERE coursenr=101");
    EXPECT_EQ(Ask("si"), "OK");
    // Runner 4's stored mispunch is cleared by these punches on the old course, not on the new.
    Read("1004;-1;0;3650000;8;3;31;36100;32;36200;33;36300");
    EXPECT_EQ(Col(4, "status"), 4);
}

// A finish before the start: the punches and the finish are kept, no result is computed,
// and the station is told.
TEST_F(ReadoutTest, FinishBeforeStartStoresNoResult) {
    fx_.Exec("UPDATE Result SET starttime=60000 WHERE eday=1 AND number IN (1, 3, 4)");  // 10:10:00
    const struct {
        int number;
        const char* fields;
        int status;
    } cases[] = {
        {1, "1001;-1;0;3630000;8;3;31;36100;32;36200;33;36300", 9},  // finish 10:05:00
        {3, "1003;-1;0;3630000;8;0", 6},                            // a disqualification stands
        {4, "1004;-1;0;3630000;8;0", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string card = std::string(c.fields).substr(0, 4);
        EXPECT_EQ(Read(c.fields), "E \"Negative Time\";" + card);
        EXPECT_TRUE(last_.notification.empty());
        EXPECT_FALSE(last_.close);
        EXPECT_EQ(Col(c.number, "finishtime"), 30000);
        EXPECT_EQ(Col(c.number, "time"), -1);
        EXPECT_EQ(Col(c.number, "status"), c.status);
        // Status 9 gives 900000000, so even an empty result carries its status in totaltime.
        EXPECT_EQ(Col(c.number, "totaltime"), c.status * 100000000LL);
    }
    EXPECT_EQ(Col(1, "c_3_nr"), 33);
    EXPECT_EQ(Col(1, "c_3_time"), 3630000);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), "Negative Time: card 1001, number 1, start 60000, finish 30000; punches stored, no result");
    // Start from the card after the finish (runner 2: card 1001 has been read already).
    settings_.startPunch = true;
    dispatcher_.reset();
    EXPECT_EQ(Read("1002;3660000;0;3650000;8;0"), "E \"Negative Time\";1002");
    EXPECT_EQ(Col(2, "starttime"), 60000);
}

// Commands are case-sensitive: "S" is not the readout command and gets "ERR".
TEST_F(ReadoutTest, UpperCaseReadoutIsNotACommand) {
    EXPECT_EQ(D().Handle("S 1001;-1;0;3650000;8;0").lines.back(), "ERR");
}

}  // namespace
}  // namespace orv
