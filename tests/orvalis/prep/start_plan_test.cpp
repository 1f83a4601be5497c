// The start-time planner: loading and its order, starters counted by start days,
// "Calculate", reordering within a course, saving, the chart's layout and the GIF file.
#include <gif_lib.h>

#include <QGuiApplication>

#include "orvalis/prep/gif_writer.h"
#include "orvalis/prep/plan_chart.h"
#include "orvalis/prep/qt/plan_picture.h"
#include "orvalis/prep/start_plan.h"
#include "prep_fixture.h"

namespace orv {
namespace {

using test::PrepTest;

TStartPlan Entry(const std::string& cls, int course, int starters, int interval, int firstStart) {
    TStartPlan p;
    p.className = cls;
    p.course = course;
    p.starters = starters;
    p.interval = interval;
    p.firstStart = firstStart;
    return p;
}

std::vector<TStartPlan> Ordered(std::vector<TStartPlan> plan) {
    for (size_t i = 0; i < plan.size(); ++i) plan[i].order = static_cast<int>(i);
    return plan;
}

TEST_F(PrepTest, PlanLoadsClassesWithCoursesSortedByGroupAndFirstStart) {
    AddCourse(3, 1, {31, 40});
    AddCourse(4, 1, {50}, 2);
    AddClass("A", {3}, 10 * 3600);
    AddClass("B", {3}, 9 * 3600 + 1800);
    AddClass("C", {4}, 3600);
    AddClass("NoCourse");
    AddRunner("A", "", 0, "XX");
    AddRunner("A", "", 0, "X0");  // starts on day 1 only
    AddRunner("A", "", 0, "0X");  // not on day 1
    AddRunner("A", "", 0, "");    // a text too short counts
    const auto plan = LoadStartPlan(Data(), 1);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].className, "B");  // same key: 09:30:00 before 10:00:00
    EXPECT_EQ(plan[1].className, "A");
    EXPECT_EQ(plan[2].className, "C");
    EXPECT_EQ(plan[1].groupKey, " 1/ 31/    3");
    EXPECT_EQ(plan[1].starters, 3);
    EXPECT_EQ(plan[1].firstStart, 10 * 360000);
    EXPECT_EQ(plan[2].order, 2);
    EXPECT_EQ(LoadStartPlan(Data(), 2).size(), 0u);
}

TEST(StartPlan, CalculateChainsTheClassesOfEachCourse) {
    struct Case {
        const char* name;
        std::vector<TStartPlan> plan;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"B after A, other course keeps its own",
         {Entry("A", 3, 12, 60, 3600000), Entry("B", 3, 8, 60, 0), Entry("X", 4, 5, 60, 3700000)},
         {3600000, 3600000 + 72000, 3700000}},
        // A first class at the zero time is chained like any other.
        {"first start 0", {Entry("A", 3, 12, 60, 0), Entry("B", 3, 8, 60, 50000), Entry("C", 3, 2, 120, 0)},
         {0, 72000, 72000 + 48000}},
        {"empty first class", {Entry("A", 3, 0, 60, 0), Entry("B", 3, 8, 60, 50000)}, {0, 50000}},
    };
    for (const Case& c : cases) {
        auto plan = Ordered(c.plan);
        CalculatePlan(plan);
        for (size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(plan[i].firstStart, c.expected[i]) << c.name << " " << i;
    }
}

TEST(StartPlan, SwapOnlyWithinACourse) {
    auto plan = Ordered({Entry("A", 3, 1, 60, 0), Entry("B", 3, 1, 60, 0), Entry("C", 4, 1, 60, 0)});
    EXPECT_FALSE(SwapPlanEntries(plan, 1, 2));
    EXPECT_TRUE(SwapPlanEntries(plan, 0, 1));
    EXPECT_EQ(plan[0].className, "B");
    EXPECT_EQ(plan[1].className, "A");
}

TEST_F(PrepTest, SaveWritesFirstStartsAndNamesTheMissing) {
    AddCourse(3, 1, {31});
    const int id = AddClass("A", {3}, 600);
    auto plan = LoadStartPlan(Data(), 1);
    plan[0].firstStart = 3723 * 100 + 55;  // the fraction is dropped
    plan.push_back(plan[0]);
    plan.back().classDayId = 9999;
    EXPECT_EQ(SaveStartPlan(Data(), plan), std::vector<int>{9999});
    EXPECT_EQ(Data().FindClassDay(id, 1)->starttime, 3723);
    EXPECT_EQ(StartPlanPictureName("/ev", 2), "/ev/2startplan.gif");
}

TEST(PlanChart, LayoutFollowsTheTimeScale) {
    // Course 3: A (2 starters, 60 s from 0:10:00) and B; course 4: C (1 starter at 0:01:00).
    auto plan = Ordered({Entry("A", 3, 2, 60, 60000), Entry("B", 3, 1, 60, 72000), Entry("C", 4, 1, 60, 6000)});
    plan[2].startPlace = 2;
    plan[2].firstControl = 45;
    const PlanChart chart = LayoutPlanChart(plan);
    // End: A's last slot 60000 + 2*60*100 = 72000; B 72000 + 6000 = 78000.
    EXPECT_EQ(chart.width, 78000 / 1000 + 150);
    EXPECT_EQ(chart.height, 12 * 3 + 12 + 10 * 2 + 30);
    std::vector<ChartText> labels;  // the class labels, left of the chart
    for (const ChartText& t : chart.texts)
        if (t.x == 1 && t.y > 20) labels.push_back(t);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "A/3kp:0");
    EXPECT_EQ(labels[0].color, kPlanGreen);
    EXPECT_EQ(labels[2].color, kPlanMaroon);
    EXPECT_EQ(labels[2].y, 12 * 2 + 15 + 10 * 2);
    std::vector<ChartLine> ticks;
    for (const ChartLine& l : chart.lines)
        if (l.width == 3) ticks.push_back(l);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].x1, 60000 / 1000 + 130);  // minute 10: even, red
    EXPECT_EQ(ticks[0].color, kPlanRed);
    EXPECT_EQ(ticks[1].color, kPlanBlue);         // minute 11
    EXPECT_EQ(ticks[0].y1, 10 + 17);
    EXPECT_EQ(ticks[0].y2, 10 + 24);
    EXPECT_EQ(ticks[3].y1, 12 * 2 + 20 + 17);     // C in the second group
    // The second group starts a new start place and first control: grey and blue lines.
    int grey = 0, blue = 0;
    for (const ChartLine& l : chart.lines) {
        grey += l.color == kPlanGrey ? 1 : 0;
        blue += l.color == kPlanBlue && l.width == 1 && l.x2 == 130 ? 1 : 0;
    }
    EXPECT_EQ(grey, 2);
    EXPECT_EQ(blue, 2);
}

// Every black line of the grid (ten minutes apart) is named by its time from the zero time, above
// the rows and below them, and no name is cut at the right edge.
TEST(PlanChart, TimeAxisNamesTheTenMinuteLines) {
    // One class of 40 starters a minute apart from 0:05:00: the last slot at 0:44:00.
    const PlanChart chart = LayoutPlanChart(Ordered({Entry("A", 3, 40, 60, 30000)}));
    std::vector<int> blackLines;
    for (const ChartLine& l : chart.lines)
        if (l.color == kPlanBlack && l.x1 == l.x2) blackLines.push_back(l.x1);
    std::vector<std::string> top, bottom;
    for (const ChartText& t : chart.texts) {
        if (t.x <= 130) continue;
        EXPECT_NE(std::find(blackLines.begin(), blackLines.end(), t.x - 2), blackLines.end()) << t.text;
        EXPECT_LT(t.x + 20, chart.width) << t.text;
        (t.y < 12 ? top : bottom).push_back(t.text);
    }
    const std::vector<std::string> expected{"0:00", "0:10", "0:20", "0:30", "0:40"};
    EXPECT_EQ(top, expected);
    EXPECT_EQ(bottom, expected);
    // Past the hour: 20 starters from 1:15:00.
    const PlanChart late = LayoutPlanChart(Ordered({Entry("A", 3, 20, 60, 75 * 6000)}));
    EXPECT_TRUE(std::any_of(late.texts.begin(), late.texts.end(), [](const ChartText& t) { return t.text == "1:20"; }));
}

TEST(PlanChart, GifKeepsTheChartColours) {
    int argc = 1;
    char name[] = "t";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    test::TempDir dir;
    auto plan = Ordered({Entry("A", 3, 30, 60, 60000), Entry("C", 4, 10, 120, 6000)});
    const std::string gif = dir.File("1startplan.gif");
    SavePlanPictures(LayoutPlanChart(plan), QString::fromStdString(gif));
    int error = 0;
    GifFileType* g = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(DGifSlurp(g), GIF_OK);
    EXPECT_EQ(g->SWidth, LayoutPlanChart(plan).width);
    EXPECT_LE(g->SColorMap->ColorCount, 256);
    bool red = false;
    for (int i = 0; i < g->SColorMap->ColorCount; ++i) {
        const GifColorType c = g->SColorMap->Colors[i];
        red = red || (c.Red == 255 && c.Green == 0 && c.Blue == 0);
    }
    EXPECT_TRUE(red);
    DGifCloseFile(g, &error);
    EXPECT_TRUE(std::filesystem::exists(dir.File("1startplan.png")));
}

TEST(GifWriter, ManyColoursAreDitheredTo256) {
    RgbImage img;
    img.width = 64;
    img.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) img.pixels.push_back(static_cast<uint32_t>(x * 4 << 16 | y * 4 << 8 | (x + y)));
    const IndexedImage ix = QuantizeTo256(img);
    EXPECT_EQ(ix.palette.size(), 256u);
    ASSERT_EQ(ix.indexes.size(), img.pixels.size());
    // Dithering keeps the mean colour of the picture close to the original's.
    double want = 0, got = 0;
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        want += (img.pixels[i] >> 16) & 0xFF;
        got += (ix.palette[ix.indexes[i]] >> 16) & 0xFF;
    }
    EXPECT_NEAR(got / want, 1.0, 0.02);
    EXPECT_THROW(WriteGif("/nonexistent-dir/x.gif", img), std::runtime_error);
}

}  // namespace
}  // namespace orv
