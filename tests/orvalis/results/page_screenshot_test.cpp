// Opens a written index page and a split page in headless Chromium and keeps screenshots
// (build/test-screenshots/results_*.png) for a look by eye; skipped when Chromium is absent
// (failed under CI).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "../../support/missing_tool.h"
#include "../../support/source_dir.h"
#include "event_fixture.h"
#include "orvalis/results/db_report_data.h"
#include "orvalis/results/index_writer.h"

namespace orv {
namespace {

using test::SourceDir;

namespace fs = std::filesystem;

// Returns the first of the two fixed paths that exists, or an empty string, which the test reads
// as Chromium missing.
std::string Chromium() {
    for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (fs::exists(p)) return p;
    return {};
}

std::string ShotDir() {
    const char* bin = std::getenv("ORV_BIN_DIR");
    // With ORV_BIN_DIR set to /x/build/bin the shots go to /x/build/test-screenshots; without it
    // they go to the system temp directory.
    fs::path dir = bin ? fs::path(bin).parent_path() / "test-screenshots" : fs::temp_directory_path();
    fs::create_directories(dir);
    return dir.string();
}

// Renders a page into a PNG; true when Chromium wrote it.
bool Screenshot(const std::string& chromium, const std::string& page, const std::string& png) {
    // A profile directory per process id keeps concurrent runs apart; it is wiped before and after
    // each shot.
    const fs::path profile = fs::temp_directory_path() / ("orv_chromium_" + std::to_string(::getpid()));
    fs::remove_all(profile);
    // Removing the old PNG first means a file left by an earlier run cannot make the check below
    // pass.
    fs::remove(png);
    // timeout 90 ends a hung browser, and all of its output is discarded.
    const std::string cmd = "timeout 90 " + chromium +
                            " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                            " --disable-background-networking --disable-component-update --disable-sync"
                            " --user-data-dir=" + profile.string() + " --window-size=1280,900 --screenshot=" + png +
                            " 'file://" + page + "' > /dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    fs::remove_all(profile);
    // Success needs exit code 0, the file present and more than 1000 bytes, so an empty or tiny
    // image fails.
    return rc == 0 && fs::exists(png) && fs::file_size(png) > 1000;
}

TEST(PageScreenshot, IndexAndSplitPageRender) {
    const std::string chromium = Chromium();
    if (chromium.empty()) return test::MissingTool("chromium is not installed");
    test::ListEventFixture fx;
    const int a = fx.AddRunner("Mart", "Kask", "H21", "OK Ilves", 101);
    // The club name is made of markup characters, so the screenshot shows how the written page
    // displays it.
    const int b = fx.AddRunner("Jaan", "Tamm", "H21", "<b>", 102);
    const int c = fx.AddRunner("Liis", "Lepp", "D21", "Tartu OK", 201);
    fx.SetResult(a, 1, 0, 30 * 6000, 0, {{31, 600, 1}, {32, 1200, 1}, {33, 1500, 1}});
    fx.SetResult(b, 1, 0, 31 * 6000, 0, {{31, 650, 1}, {32, 1150, 1}, {33, 1600, 1}});
    fx.SetResult(c, 1, 0, 27 * 6000, 0, {{41, 800, 1}, {42, 1400, 1}});
    // Only runner a has a row on day 2, the day the pages are written for.
    fx.SetResult(a, 2, 0, 20 * 6000, 0, {{51, 400, 1}, {52, 900, 1}});
    ReportSettings s;
    s.resultHeader = SourceDir() + "/share/common/report_header.htm";
    s.eventName = "Spring Cup";
    s.eventDate = "1.-2. May 2026";
    s.splits = true;
    ReportPlace place;
    place.eventDir = fx.Dir();
    place.programDir = SourceDir() + "/share";
    place.clock = &fx.Clock();
    DbReportData data(fx.Data());
    ResultListOptions o;
    o.classes = {"H21", "D21"};
    // The columns come from this comma list, read against the default result columns.
    o.columns = ColumnsFromList("Pos.,Nr,Name,Club,Result,-time,Splits", DefaultResultColumns(false));
    o.day = 2;
    // Pages land under place.WebDir(), which is where the two screenshots below read index.htm and
    // split_1_H21.htm.
    WriteIndexPages(data, s, place, o);
    EXPECT_TRUE(Screenshot(chromium, place.WebDir() + "/index.htm", ShotDir() + "/results_index.png"));
    EXPECT_TRUE(Screenshot(chromium, place.WebDir() + "/split_1_H21.htm", ShotDir() + "/results_split.png"));
}

}  // namespace
}  // namespace orv
