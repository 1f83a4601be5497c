// The layout of the start-plan chart as plain drawing steps, one pixel per 10 seconds: the
// group lines per course, start place and first control, the class labels, the minute grid
// with its time axis (the time from the zero time every ten minutes, above and below the
// rows) and one tick per start slot. A painter (on screen, into a file) only replays the steps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "orvalis/prep/start_plan.h"

namespace orv {

// 0xRRGGBB
enum PlanColor : uint32_t {
    kPlanGreen = 0x008000,
    kPlanMaroon = 0x800000,
    kPlanGrey = 0x808080,
    kPlanBlue = 0x0000FF,
    kPlanSilver = 0xC0C0C0,
    kPlanBlack = 0x000000,
    kPlanRed = 0xFF0000,
    kPlanWhite = 0xFFFFFF,
};

struct ChartLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 1;
    uint32_t color = kPlanBlack;
};

struct ChartText {
    int x = 0, y = 0;  // top left
    std::string text;
    uint32_t color = kPlanBlack;
};

struct PlanChart {
    int width = 0, height = 0;
    std::vector<ChartLine> lines;  // in drawing order
    std::vector<ChartText> texts;
};

// The x position of a time (hundredths from the zero time).
inline int PlanChartX(int t) { return t / 100 / 10 + 130; }

// Lays out the chart of the plan in display order (the plan must be sorted by order).
PlanChart LayoutPlanChart(const std::vector<TStartPlan>& plan);

}  // namespace orv
