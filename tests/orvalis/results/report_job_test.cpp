// The report dialog's choices through the writers: every kind lands in the page the viewer
// is given, and the dialog's field list gives the columns in its order.
#include "orvalis/results/report_job.h"

#include <gtest/gtest.h>

#include <filesystem>


#include "../../support/file_text.h"
#include "../../support/source_dir.h"
#include "event_fixture.h"
#include "orvalis/results/db_report_data.h"
#include "orvalis/results/default_columns.h"

namespace orv {
namespace {

using test::SourceDir;

namespace fs = std::filesystem;

// The fixture is built anew for each test. It holds an event with one runner in H21 and one in
// D21, and only the first has a result row. The header template comes from the source tree, and
// the place points at the event directory, the shared program directory and the fixture's clock.
class ReportJob : public ::testing::Test {
protected:
    ReportJob() {
        // Kept in `mart` so the result row below goes to this runner; his club "OK Ilves" and name
        // "Mart Kask" are what the column-order test searches for in the page.
        const int mart = fx_.AddRunner("Mart", "Kask", "H21", "OK Ilves", 101);
        fx_.AddRunner("Kati", "Kuusk", "D21", "Tartu OK", 201);
        fx_.SetResult(mart, 1, 6000, 180000, 0);
        // A real header file is needed here because `AMissingHeaderTemplateIsAnError` shows that a
        // path to a missing file makes writing throw.
        settings_.resultHeader = SourceDir() + "/share/common/report_header.htm";
        place_.eventDir = fx_.Dir();
        place_.programDir = SourceDir() + "/share";
        // `place_` keeps the address of the fixture's clock, so `fx_` must outlive it. Declaring
        // `fx_` first makes it be built first and destroyed last.
        place_.clock = &fx_.Clock();
    }

    // Builds a request for both classes with the dialog's starting field list for `kind`. Tests
    // then change only the report number or the entries they care about.
    ReportRequest Request(const std::string& kind) {
        ReportRequest r;
        r.kind = kind;
        r.classes = {"H21", "D21"};
        r.entries = StartingFieldEntries(kind);
        r.days = 2;
        return r;
    }

    test::ListEventFixture fx_;
    ReportSettings settings_;
    ReportPlace place_;
};

// Start reports 0, 2 and 7 must each return a path whose name matches the report number, and that
// file must exist. Results kinds 0 to 3 must each leave an existing file, and kind 3's path names
// the web index page.
TEST_F(ReportJob, EveryChoiceWritesThePageToShow) {
    DbReportData data(fx_.Data());
    const std::pair<int, const char*> starts[] = {{0, "_startlist0.htm"}, {2, "_startlist2.htm"}, {7, "_startlist7.htm"}};
    for (const auto& [report, file] : starts) {
        ReportRequest r = Request("Start");
        r.startReport = report;
        const std::string page = WriteRequestedReport(data, settings_, place_, r);
        EXPECT_NE(page.find(file), std::string::npos) << page;
        EXPECT_TRUE(std::filesystem::exists(page));
    }
    // Start report 4, the minute list, is only checked to produce an existing file; its file name
    // is not pinned down.
    ReportRequest minutes = Request("Start");
    minutes.startReport = 4;
    EXPECT_TRUE(std::filesystem::exists(WriteRequestedReport(data, settings_, place_, minutes)));
    for (int kind : {0, 1, 2, 3}) {
        ReportRequest r = Request("Results");
        r.resultsKind = kind;
        const std::string page = WriteRequestedReport(data, settings_, place_, r);
        EXPECT_TRUE(std::filesystem::exists(page)) << kind;
        if (kind == 3) {
            EXPECT_NE(page.find("index.htm"), std::string::npos);
        }
    }
}

// The page must show the ticked columns in the field list's order rather than a fixed one. Putting
// club before name and finding "OK Ilves" ahead of "Mart Kask" proves it.
TEST_F(ReportJob, TheFieldListGivesTheColumns) {
    DbReportData data(fx_.Data());
    ReportRequest r = Request("Results");
    // Club first, then the name, both ticked; the rest unticked.
    std::swap(r.entries[0], r.entries[3]);
    r.entries[0].ticked = true;
    r.entries[2].ticked = true;
    // The entry's text is changed, and only the word "Runner" is later looked for in the page.
    r.entries[2].text = "Runner/12";
    // The returned path is read back as text so that the positions of the two values can be
    // compared.
    const std::string page = test::FileText(WriteRequestedReport(data, settings_, place_, r));
    const size_t club = page.find("OK Ilves"), name = page.find("Mart Kask");
    ASSERT_NE(club, std::string::npos);
    ASSERT_NE(name, std::string::npos);
    EXPECT_LT(club, name);
    EXPECT_NE(page.find("Runner"), std::string::npos);
}

// With every entry unticked, each list kind is refused up front by `RefusedRequest` with
// `kNoColumnMessage`. `WriteRequestedReport` throws `ResultsError` instead, and no page is left
// behind. The minute start list has no columns to tick, so it is still written.
TEST_F(ReportJob, AListWithoutATickedColumnIsRefused) {
    DbReportData data(fx_.Data());
    struct Case {
        const char* kind;
        int report;  // start report or result list kind
        bool refused;
    };
    const Case cases[] = {{"Results", 0, true}, {"Results", 2, true}, {"Results", 3, true},
                          {"Start", 0, true},   {"Start", 7, true},   {"Start", 4, false}};  // minute lists have no columns
    for (const Case& c : cases) {
        ReportRequest r = Request(c.kind);
        for (FieldEntry& e : r.entries) e.ticked = false;
        (std::string(c.kind) == "Start" ? r.startReport : r.resultsKind) = c.report;
        // Both output directories are cleared before each case, so the existence checks below see
        // only what this case wrote.
        fs::remove_all(fx_.Dir() + "/results");
        fs::remove_all(fx_.Dir() + "/web");
        if (c.refused) {
            // `RefusedRequest` gives an optional message; `value_or("")` turns "not refused" into
            // a mismatch instead of an access to an empty optional.
            EXPECT_EQ(RefusedRequest(r).value_or(""), kNoColumnMessage) << c.kind << " " << c.report;
            EXPECT_THROW(WriteRequestedReport(data, settings_, place_, r), ResultsError) << c.kind << " " << c.report;
            EXPECT_FALSE(fs::exists(fx_.Dir() + "/results/_results0.htm"));
            EXPECT_FALSE(fs::exists(fx_.Dir() + "/web/index.htm"));
        } else {
            EXPECT_FALSE(RefusedRequest(r));
            EXPECT_TRUE(fs::exists(WriteRequestedReport(data, settings_, place_, r)));
        }
    }
}

// A fresh field list must tick the same columns as the command-line defaults, in the same order,
// for both results and start lists.
TEST_F(ReportJob, AFreshFieldListHasTheCommandLineColumns) {
    const std::vector<ReportColumn> results = ColumnsOfEntries(StartingFieldEntries("Results"));
    EXPECT_EQ(TickedColumnNames(results), TickedColumnNames(DefaultResultListColumns("results")));
    EXPECT_EQ(TickedColumnNames(results), "Pos., Nr, Name, Club, Result, -time");
    EXPECT_EQ(TickedColumnNames(ColumnsOfEntries(StartingFieldEntries("Start"))), "Nr, Name, Club, StartTime, -time");
}

// Only the header path is changed, to one in the event directory that the fixture never creates,
// so the throw comes from the missing template.
TEST_F(ReportJob, AMissingHeaderTemplateIsAnError) {
    DbReportData data(fx_.Data());
    settings_.resultHeader = fx_.Dir() + "/missing.htm";
    EXPECT_THROW(WriteRequestedReport(data, settings_, place_, Request("Results")), ResultsError);
}

}  // namespace
}  // namespace orv
