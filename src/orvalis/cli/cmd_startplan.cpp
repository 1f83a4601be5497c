// orvalis-cli startplan: the start-time planner of a race day: show the plan, chain the first
// starts of each course, write the chart picture and save the first starts.
#include <QGuiApplication>

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <memory>

#include "common/clock.h"
#include "common/clock_text.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/prep/plan_chart.h"
#include "orvalis/prep/qt/plan_picture.h"
#include "orvalis/prep/start_plan.h"

namespace orv::cli {

namespace {

// Painting needs a GUI application object; without a display it paints off screen.
std::unique_ptr<QGuiApplication> EnsureGuiApp() {
    // When an application already exists, nullptr is returned and no second application is
    // created.
    if (QGuiApplication::instance()) return nullptr;
    // A platform already set in the environment is kept. Only an unset one becomes "offscreen", so
    // painting works without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because Qt requires argc and argv to stay valid for the application's whole
    // life.
    static int argc = 1;
    static char name[] = "orvalis-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Column widths are 11, 14 and 8 characters. A longer class or group name is not cut, so it pushes
// the later columns right.
void PrintPlan(const std::vector<TStartPlan>& plan) {
    std::cout << std::left << std::setw(11) << "Class" << std::setw(14) << "Group" << std::right << std::setw(8)
              << "Starters" << "  First start\n";
    for (const TStartPlan& p : plan)
        std::cout << std::left << std::setw(11) << p.className << std::setw(14) << p.groupKey << std::right
                  << std::setw(8) << p.starters << "  " << TimeToClockStr(p.firstStart, 0) << "\n";
}

}  // namespace

int RunStartPlan(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--race", "--picture", "--program-dir"}, {"--calculate", "--save"});
    if (a.positional.size() != 1) throw UsageError{"startplan needs exactly one EVENT_DIR"};
    OpenedEvent ev = OpenExistingEvent(a.positional[0], a.Value("--program-dir"));
    const int race = static_cast<int>(a.Number("--race", 1, 1, ev.races));
    TdmData data = OpenEventData(ev, SystemClock::Instance());
    // The plan is loaded from the event data. --calculate changes it only in memory, and nothing
    // is stored without --save.
    std::vector<TStartPlan> plan = LoadStartPlan(data, race);
    if (a.Flag("--calculate")) CalculatePlan(plan);
    PrintPlan(plan);
    if (a.Value("--picture") || a.Flag("--save")) {
        // The application, if one was made here, stays alive until the end of this block, which
        // covers all painting.
        auto app = EnsureGuiApp();
        const PlanChart chart = LayoutPlanChart(plan);
        if (a.Value("--picture")) SavePlanPictures(chart, QString::fromStdString(*a.Value("--picture")));
        if (a.Flag("--save")) {
            // --save writes the chart to the event's own picture name for the race, whether or not
            // --picture was also given.
            SavePlanPictures(chart, QString::fromStdString(StartPlanPictureName(ev.eventDir, race)));
            // Each id that SaveStartPlan returns is printed to stderr as "*problem:ID". The
            // command still exits 0.
            for (int id : SaveStartPlan(data, plan)) std::cerr << "*problem:" << id << "\n";
            // The count is the number of plan rows, whatever problems were reported.
            std::cout << "Saved the first starts of " << plan.size() << " classes\n";
        }
    }
    return 0;
}

}  // namespace orv::cli
