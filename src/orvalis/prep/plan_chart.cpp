// The start-plan chart's drawing steps.
#include "orvalis/prep/plan_chart.h"

#include <algorithm>

namespace orv {

namespace {

// "1:20" for 80 minutes.
std::string HoursMinutes(int minutes) {
    // For 125 minutes, m is 5, giving "2:05".
    const int m = minutes % 60;
    return std::to_string(minutes / 60) + ":" + (m < 10 ? "0" : "") + std::to_string(m);
}

// The time axis: the time from the zero time at every black line (ten minutes apart), above the
// rows and again below them.
void AddTimeAxis(PlanChart& chart) {
    chart.texts.push_back({1, 1, "h:mm from zero", kPlanBlack});
    const int bottom = chart.height - 13;
    // The first black line sits at x = 131, the zero time. Each 60 pixels are 10 minutes at 10
    // seconds per pixel, and labels stop 20 pixels before the right edge.
    for (int x = 131, minutes = 0; x < chart.width - 20; x += 60, minutes += 10) {
        chart.texts.push_back({x + 2, 1, HoursMinutes(minutes), kPlanBlack});
        chart.texts.push_back({x + 2, bottom, HoursMinutes(minutes), kPlanBlack});
    }
}

}  // namespace

PlanChart LayoutPlanChart(const std::vector<TStartPlan>& plan) {
    PlanChart chart;
    // `end` is the latest slot time in hundredths, with interval taken in seconds. For example, 30
    // starters at 120 s from firstStart 0 give 360000, so the width is 360000/1000 + 150 = 510.
    int64_t end = 10;
    int groups = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        const TStartPlan& p = plan[i];
        end = std::max<int64_t>(end, static_cast<int64_t>(p.starters) * p.interval * 100 + p.firstStart);
        // A group is a run of consecutive entries with the same course, which is why the plan must
        // be sorted.
        if (i == 0 || p.course != plan[i - 1].course) ++groups;
    }
    const int entries = static_cast<int>(plan.size());
    // The width is capped at 2^20 pixels however late the last start is.
    chart.width = static_cast<int>(std::min<int64_t>(end / 1000 + 150, 1 << 20));
    // The height allows 12 pixels per row and 10 per group, plus room for the time axis above and
    // below.
    chart.height = 12 * entries + 12 + 10 * groups + 30;
    const int right = chart.width;

    std::vector<int> rowY(plan.size());
    int g = 0;
    uint32_t textColor = kPlanMaroon;  // the first group switches to green
    const TStartPlan* groupStart = nullptr;
    for (size_t i = 0; i < plan.size(); ++i) {
        const TStartPlan& p = plan[i];
        const bool newGroup = i == 0 || p.course != plan[i - 1].course;
        if (newGroup) ++g;
        // Each row is 12 pixels below the previous one, and each new group adds 10. The second row
        // of the first group has y = 12 + 10 = 22.
        const int y = 12 * static_cast<int>(i) + 10 * g;
        rowY[i] = y;
        if (newGroup) {
            // Label and group-line colours alternate per group, starting with green.
            textColor = textColor == kPlanGreen ? kPlanMaroon : kPlanGreen;
            chart.lines.push_back({130, y + 23, right, y + 23, 2, textColor});
            // These lines compare against the first entry of the previous group. A grey line from
            // x=50 marks a new start place, and a short blue line marks a new first control.
            if (groupStart == nullptr || p.startPlace != groupStart->startPlace)
                chart.lines.push_back({50, y + 23, right, y + 23, 2, kPlanGrey});
            if (groupStart == nullptr || p.firstControl != groupStart->firstControl)
                chart.lines.push_back({5, y + 24, 130, y + 24, 1, kPlanBlue});
            groupStart = &p;
        }
        chart.lines.push_back({130, y + 23, right, y + 23, 1, kPlanSilver});
        chart.texts.push_back({1, 12 * static_cast<int>(i) + 15 + 10 * g,
                               p.className + "/" + std::to_string(p.course) + "kp:" + std::to_string(p.firstControl),
                               textColor});
    }
    // Silver lines every 6 pixels mark minutes and black lines every 60 pixels mark ten minutes;
    // the black ones sit one pixel right of the silver ones.
    for (int x = 130; x < chart.width; x += 6) chart.lines.push_back({x, 0, x, chart.height, 1, kPlanSilver});
    for (int x = 131; x < chart.width; x += 60) chart.lines.push_back({x, 0, x, chart.height, 1, kPlanBlack});
    AddTimeAxis(chart);
    for (size_t i = 0; i < plan.size(); ++i) {
        const TStartPlan& p = plan[i];
        for (int k = 0; k < p.starters; ++k) {
            const int64_t t = p.firstStart + static_cast<int64_t>(k) * p.interval * 100;
            // The time is clamped to fit an int before it is converted to x.
            const int x = PlanChartX(static_cast<int>(std::min<int64_t>(t, 2000000000)));
            // t / 6000 is the whole minute. Ticks are blue in odd minutes and red in even ones.
            const uint32_t color = (t / 6000) % 2 == 1 ? kPlanBlue : kPlanRed;
            chart.lines.push_back({x, rowY[i] + 17, x, rowY[i] + 24, 3, color});
        }
    }
    return chart;
}

}  // namespace orv
