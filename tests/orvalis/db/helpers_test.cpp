// The data module's helper operations and the display texts of the Result columns.
#include <gtest/gtest.h>

#include "common/errors.h"
#include "orvalis/db/result_display.h"
#include "orvalis/db/tdm_data.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

// Shared data module over a fresh temporary folder with two races. Race 1 gets a name, place,
// course setter, date, zero time and maximum time, while race 2 keeps its defaults, so each test
// can compare a filled race with an empty one.
class HelpersTest : public ::testing::Test {
protected:
    // dir_ and clock_ are declared before data_, so they are built first and are ready when data_
    // is opened from them. Moving data_ above them would hand Open an unbuilt folder and clock.
    HelpersTest() : data_(TdmData::Open(dir_.Path(), "", 2, clock_)) {
        EventRow e = *data_.ReadEvent(1);
        EventRow after = e;
        after.name = "Spring Cup";
        after.place = "Tartu";
        after.coursemaster = "J. Saar";
        after.edate = Date{2026, 5, 17};
        // The zero time is in seconds: 10 h is 36000 s. ZeroTime returns this as is, or in
        // hundredths (3600000) when its second argument is true.
        after.etime = 10 * 3600;
        // A one-hour maximum means a time above 360000 hundredths counts as over the limit in
        // SetResultTime.
        after.maxtime = 3600;
        data_.UpdateEvent(e, after);
    }
    test::TempDir dir_;
    FixedClock clock_;
    TdmData data_;
};

TEST_F(HelpersTest, ZeroAndMaxTime) {
    EXPECT_EQ(data_.ZeroTime(1, false), 36000);
    EXPECT_EQ(data_.ZeroTime(0, true), 3600000);  // current race 1
    EXPECT_EQ(data_.ZeroTime(2, true), 0);        // no zero time set
    EXPECT_EQ(data_.ZeroTime(7, true), 0);        // no such race
    EXPECT_EQ(data_.MaxTime(0), 3600);
    EXPECT_EQ(data_.MaxTime(2), 0);
}

TEST_F(HelpersTest, SetResultTime) {
    ResultRow r;
    r.starttime = 0;
    // Kind 1 is the finish. With shifting on, the zero time 3600000 is subtracted from 3780000,
    // giving 180000. With start 0, the run time and total are 180000 too.
    EXPECT_TRUE(data_.SetResultTime(r, 3600000 + 180000, 1, true));  // finish at 10:30:00 of day
    EXPECT_EQ(r.finishtime, 180000);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.time, 180000);
    EXPECT_EQ(r.totaltime, 180000);

    // Kind 2 is the penalty, added to the time for the total: 180000 + 6000 = 186000.
    EXPECT_TRUE(data_.SetResultTime(r, 6000, 2, true));  // penalty is never shifted by the zero time
    EXPECT_EQ(r.penalty, 6000);
    EXPECT_EQ(r.totaltime, 186000);

    // The unshifted finish 720000 gives time 720000, over the 360000 maximum, so the status
    // becomes 5. The total then carries the status in its hundred-millions: 5 × 100000000 + 720000
    // + 6000.
    EXPECT_TRUE(data_.SetResultTime(r, 720000, 1, false));  // 2 h against 1 h maximum
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.totaltime, 500000000 + 720000 + 6000);
}

// A finish earlier than the start is stored, but the call returns false and leaves time, total and
// status as they were.
TEST_F(HelpersTest, FinishBeforeStartStoresOnlyTheFinish) {
    ResultRow r;
    r.starttime = 50000;
    r.finishtime = 90000;
    r.status = 0;
    r.time = 40000;
    r.totaltime = 40000;
    EXPECT_FALSE(data_.SetResultTime(r, 10000, 1, false));
    EXPECT_EQ(r.finishtime, 10000);
    EXPECT_EQ(r.time, 40000);
    EXPECT_EQ(r.totaltime, 40000);
    EXPECT_EQ(r.status, 0);
}

// A status change rewrites only the hundred-millions part of the total. Status 9 means no result
// and gives -1, and an old total of -1 counts as time part 0.
TEST_F(HelpersTest, SetResultStatus) {
    struct Case {
        int oldStatus;
        int64_t oldTotal;
        int status;
        int64_t total;
    } cases[] = {
        {7, 700000000, 9, -1},         // non-starter back to "no result yet"
        {0, 412300, 3, 300412300},     // DNF keeps the time part
        {3, 300412300, 0, 412300},     // and back
        {9, -1, 7, 700000000},         // no time: the time part counts 0
    };
    // Each case starts from a fresh row. The streamed text names the status change that failed.
    for (const Case& c : cases) {
        ResultRow r;
        r.status = c.oldStatus;
        r.totaltime = c.oldTotal;
        EXPECT_TRUE(data_.SetResultStatus(r, c.status));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.totaltime, c.total) << c.oldStatus << "->" << c.status;
    }
}

TEST_F(HelpersTest, EventHeaderHtml) {
    // Race 1 alone gives its bold name, a break, then date, place and the course setter in
    // brackets. Race 0 lists each race numbered in turn.
    EXPECT_EQ(data_.EventHeaderHtml(1), "<b>Spring Cup</b><br />2026-05-17 Tartu (J. Saar)");
    // A race without a place or course setter gets no empty brackets.
    EXPECT_EQ(data_.EventHeaderHtml(0),
              "1. 2026-05-17 <b>Spring Cup</b> <br />Tartu (J. Saar)<br />2.  <b></b> <br /><br />");
    // A race number beyond the two races gives an empty text.
    EXPECT_EQ(data_.EventHeaderHtml(5), "");
}

// The event texts are HTML-escaped. Race 2 has no date, so the line after the break starts with
// the space that would follow the date.
TEST_F(HelpersTest, EventHeaderHtmlEscapesEventTexts) {
    EventRow e = *data_.ReadEvent(2);
    EventRow after = e;
    after.name = "<b>Night</b>";
    after.place = "A & B";
    after.coursemaster = "\"Q\"";
    data_.UpdateEvent(e, after);
    EXPECT_EQ(data_.EventHeaderHtml(2), "<b>&lt;b&gt;Night&lt;/b&gt;</b><br /> A &amp; B (&quot;Q&quot;)");
}

// Adds course 7 with two controls, 31 and the optional -32. It sets leg lengths to control 1 and
// to the finish (index kp + 1 = 3), plus control names.
class CourseHelpersTest : public HelpersTest {
protected:
    CourseHelpersTest() {
        CourseRow c = data_.NewCourse();
        c.name = "Long";
        c.coursenr = 7;
        c.kp = 2;
        c.c[1] = 31;
        c.c[2] = -32;
        c.l[1] = 100;
        c.l[3] = 50;
        c.n[1] = "A";
        c.n[2] = "B";
        c.km = 5200;
        c.climb = 150;
        c.startnr = 1;
        c.to_start_m = "800";
        c.courseDescript = "Night";
        data_.InsertCourse(c);
    }
};

TEST_F(CourseHelpersTest, HeaderInTextAndHtml) {
    auto [controls, names] = data_.CourseHeader(7, 12, false);
    // Each control shows its order number and code, then the leg length after a backslash when one
    // is set. The finish shows as F., and the optional control shows its code without the sign.
    EXPECT_EQ(controls, "  1.31\\100m         2.32   F.\\50m      ");
    EXPECT_EQ(names, "           A            B              ");
    EXPECT_EQ(data_.CourseHeader(7, 12, true).first,
              "<td align=right>1.31\\100m </td><td align=right>2.32 </td><td align=right> F.\\50m</td>");
    DataSettings s;
    s.controlNames = true;
    data_.SetSettings(s);
    // With control names on, each control cell also gets its name after a break, with top
    // alignment. The finish cell has no name.
    EXPECT_EQ(data_.CourseHeader(7, 12, true).first,
              "<td align=right valign=top>1.31\\100m <br />A</td><td align=right valign=top>2.32 <br />B</td>"
              "<td align=right> F.\\50m</td>");
    // An unknown course number gives empty header texts.
    EXPECT_EQ(data_.CourseHeader(99, 12, false).first, "");
}

// Control names are escaped in the HTML header in the same way as event texts.
TEST_F(CourseHelpersTest, HtmlHeaderEscapesControlNames) {
    CourseRow c = *data_.FindCourse(7);
    CourseRow after = c;
    after.n[1] = "<i>x</i>";
    data_.UpdateCourse(c, after);
    DataSettings s;
    s.controlNames = true;
    data_.SetSettings(s);
    EXPECT_NE(data_.CourseHeader(7, 12, true).first.find("<br />&lt;i&gt;x&lt;/i&gt;</td>"), std::string::npos);
}

TEST_F(CourseHelpersTest, InfoLegNameAndCount) {
    // The text gives length in metres, control count and climb. A true second argument adds the
    // start number and the distance to start in braces.
    EXPECT_EQ(data_.CourseInfo(7, true), "5200m 2KP Climb 150m  {Start nr:1 , To start:800m}  Night");
    EXPECT_EQ(data_.CourseInfo(7, false), "5200m 2KP Climb 150m   Night");
    EXPECT_EQ(data_.CourseInfo(99, true), "");
    // Leg 2 has no length set, so its length reads 0.
    CourseLegInfo leg = data_.CourseLeg(7, 2);
    EXPECT_TRUE(leg.found);
    EXPECT_EQ(leg.length, 0);
    EXPECT_EQ(leg.code, 32);  // optional control: absolute value
    EXPECT_FALSE(data_.CourseLeg(99, 1).found);
    EXPECT_EQ(data_.CourseName(7), "Long");
    EXPECT_EQ(data_.CourseName(8), "");
    EXPECT_EQ(data_.CourseControlCount(7), 2);
    EXPECT_EQ(data_.CourseControlCount(8), 0);
}

// SetClassCourse writes the course of the current race only, so race 1 keeps course 0. An unknown
// class is refused and still reads 0.
TEST_F(CourseHelpersTest, ClassCourseAndSetClassCourse) {
    ClassRow c;
    c.shortname = "H21";
    data_.InsertClass(c);
    EXPECT_EQ(data_.ClassCourse("H21", 1), 0);
    data_.SetCurrentRace(2);
    EXPECT_TRUE(data_.SetClassCourse("H21", 7));
    EXPECT_EQ(data_.ClassCourse("H21", 2), 7);
    EXPECT_EQ(data_.ClassCourse("H21", 1), 0);
    EXPECT_FALSE(data_.SetClassCourse("D21", 7));
    EXPECT_EQ(data_.ClassCourse("D21", 2), 0);
}

// Time columns hold hundredths: 360000 is 3600 s and shows as 01:00:00. A value of -1 means no
// value and shows empty.
TEST(ResultDisplay, ColumnTexts) {
    struct Case {
        const char* column;
        int64_t value;
        const char* text;
    } cases[] = {
        {"starttime", 360000, "01:00:00"},
        {"finishtime", -1, ""},
        {"penalty", 6000, "00:01:00"},
        {"c_3_time", 6000, "00:01:00"},
        {"c_3_time", -1, ""},
        {"c_70_time", 123, "123"},
        {"totaltime", 300000000, "DNF"},
        {"totaltime", -1, ""},
        {"status", 3, "DNF"},
        {"status", -2, "???"},
        {"points", 17, "17"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResultColumnText(c.column, c.value, 0, 0), c.text) << c.column;
    EXPECT_THROW(ResultColumnText("status", 12, 0, 0), RangeError);
}

}  // namespace
}  // namespace orv
