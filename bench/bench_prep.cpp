// Event preparation benchmark: drawing every class of a 25,000-runner race (individual start,
// clubs kept apart) and saving it in one transaction; loading the start plan of 200 classes
// and painting its chart; importing an IOF XML 3.0 CourseData file of 300 courses.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "bench_folder.h"
#include "common/clock.h"
#include "orvalis/db/event_generator.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/course_import.h"
#include "orvalis/prep/draw.h"
#include "orvalis/prep/plan_chart.h"
#include "orvalis/prep/qt/plan_picture.h"
#include "orvalis/prep/start_plan.h"

namespace {

namespace fs = std::filesystem;

orv::bench::TempFolder& Dir() {
    static orv::bench::TempFolder d("prep");
    return d;
}

// An event generated once per benchmark: runners and classes as asked, one race.
orv::TdmData& Event(const std::string& name, int runners, int classes) {
    // The map is keyed by benchmark name, so each event is generated once per process. unique_ptr
    // keeps the returned reference stable as the map grows.
    static std::map<std::string, std::unique_ptr<orv::TdmData>> events;
    auto& slot = events[name];
    if (!slot) {
        slot = std::make_unique<orv::TdmData>(orv::TdmData::Open(Dir().Sub(name), "", 1, orv::SystemClock::Instance()));
        orv::GenerateOptions o;
        o.runners = runners;
        o.classes = classes;
        o.seed = 2026;
        orv::GenerateEvent(*slot, o);
    }
    return *slot;
}

void BM_DrawRace25000(benchmark::State& state) {
    // One race of 25,000 runners in 100 classes, drawn again in each iteration.
    orv::TdmData& data = Event("draw", 25000, 100);
    std::vector<std::string> classes;
    for (const auto& c : data.ReadClasses()) classes.push_back(c.shortname);
    // Seeded once and never reset, so each of the three iterations draws a different order.
    orv::DrawRandom random(1);
    size_t runners = 0;
    for (auto _ : state) {
        runners = 0;
        // Every class's draw is saved inside this one transaction, committed once per iteration.
        orv::Transaction tx(data.ResultsDb());
        for (orv::DrawClass& dc : orv::LoadDrawClasses(data, 1, classes)) {
            orv::DrawOptions o = orv::OptionsFromClassDay(dc.classDay);
            o.method = orv::DrawMethod::Individual;
            o.clubApart = true;
            orv::DrawStartList(dc.entries, o, random);
            orv::SaveDraw(data, 1, dc, orv::LocalDateTime{2026, 6, 1, 12, 0, 0});
            // Sums the entries drawn over all classes of the last iteration.
            runners += dc.entries.size();
        }
        tx.Commit();
    }
    state.counters["runners"] = static_cast<double>(runners);
}
BENCHMARK(BM_DrawRace25000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlanLoadAndChart200(benchmark::State& state) {
    // 6000 runners spread over 200 classes, so the plan has 200 rows to lay out and paint.
    orv::TdmData& data = Event("plan", 6000, 200);
    size_t classes = 0;
    for (auto _ : state) {
        auto plan = orv::LoadStartPlan(data, 1);
        const orv::PlanChart chart = orv::LayoutPlanChart(plan);
        const QImage image = orv::RenderPlanChart(chart);
        // Keeps the rendered pixels in use, so the painting cannot be dropped.
        benchmark::DoNotOptimize(image.constBits());
        classes = plan.size();
    }
    state.counters["classes"] = static_cast<double>(classes);
}
BENCHMARK(BM_PlanLoadAndChart200)->Unit(benchmark::kMillisecond);

std::string CourseData300() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CourseData xmlns=\"http://www.orienteering.org/datastandard/3.0\" "
        "iofVersion=\"3.0\"><Event><Name>Bench</Name></Event><RaceCourseData>";
    // The fixed seed makes every run build the same XML. Each course has 25 controls with codes 31
    // to 230 and legs of 100 to 699.
    std::mt19937 rng(3);
    for (int c = 1; c <= 300; ++c) {
        xml += "<Course><Name>" + std::to_string(c) + "</Name><Length>6200</Length><Climb>150</Climb>"
               "<CourseControl type=\"Start\"><Control>S1</Control></CourseControl>";
        for (int k = 0; k < 25; ++k)
            xml += "<CourseControl type=\"Control\"><Control>" + std::to_string(31 + static_cast<int>(rng() % 200)) +
                   "</Control><LegLength>" + std::to_string(100 + static_cast<int>(rng() % 600)) +
                   "</LegLength></CourseControl>";
        xml += "<CourseControl type=\"Finish\"><Control>F</Control><LegLength>120</LegLength></CourseControl></Course>";
    }
    return xml + "</RaceCourseData></CourseData>";
}

void BM_ImportIof3Courses300(benchmark::State& state) {
    const std::string xml = CourseData300();
    orv::TdmData data = orv::TdmData::Open(Dir().Sub("import"), "", 1, orv::SystemClock::Instance());
    for (auto _ : state) {
        // Each iteration times both parsing and saving the 300 courses into the same event.
        const auto courses = orv::ParseIofCourseData3(xml);
        orv::SaveImportedCourses(data, 1, orv::CourseFileFormat::Iof3, courses, false);
    }
}
BENCHMARK(BM_ImportIof3Courses300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Unlike a getenv check, this treats a variable that is set but empty as unset, and then picks
    // offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before the benchmarks run, because the plan chart is painted into a QImage.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
