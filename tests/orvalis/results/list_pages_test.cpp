// Written list pages of a small event compared with expected files: result lists in both
// layouts, a split list, a total list, the HTML index with its pages, a start list by
// class and a minute list; plus the header template rules and HTML escaping.
// Set ORV_UPDATE_EXPECTED=1 to rewrite the expected files after a deliberate change.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../../support/file_text.h"
#include "../../support/source_dir.h"
#include "event_fixture.h"
#include "orvalis/db/statement.h"
#include "orvalis/results/calculate_places.h"
#include "orvalis/results/db_report_data.h"
#include "orvalis/results/index_writer.h"
#include "orvalis/results/report_header.h"
#include "orvalis/results/result_list_writer.h"
#include "orvalis/results/start_list_writer.h"
#include "orvalis/results/webexport.h"

namespace orv {
namespace {

using test::SourceDir;

namespace fs = std::filesystem;

// Compares a written page with tests/orvalis/results/expected/<name>.
void ExpectSameAsFile(const std::string& written, const std::string& name) {
    // With ORV_UPDATE_EXPECTED set to any value, the written page replaces the expected file and
    // nothing is compared.
    const std::string expectedPath = SourceDir() + "/tests/orvalis/results/expected/" + name;
    const std::string actual = test::FileText(written);
    if (std::getenv("ORV_UPDATE_EXPECTED")) {
        std::ofstream(expectedPath, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(fs::exists(expectedPath)) << expectedPath;
    EXPECT_EQ(actual, test::FileText(expectedPath)) << "written " << written << " differs from " << expectedPath;
}

constexpr int kMin = 6000;

class ListPages : public ::testing::Test {
protected:
    // H21 on race 1: Mart 30:00, Jaan and Peeter tied on 31:00, Toomas 32:00, Ott status 4 with
    // control 32 missing, the vacant place status 7, and Siim status 9. Peeter punches 32 before
    // 31. In D21, Kati is level 9.
    void SetUp() override {
        auto& f = fx_;
        const int mart = f.AddRunner("Mart", "Kask", "H21", "OK Ilves", 101);
        const int jaan = f.AddRunner("Jaan", "Tamm", "H21", "<b>", 102);
        const int peeter = f.AddRunner("Peeter", "Mets", "H21", "Tartu OK", 103);
        const int toomas = f.AddRunner("Toomas", "Org", "H21", "OK Ilves", 104);
        const int ott = f.AddRunner("Ott", "Puu", "H21", "Tartu OK", 105);
        const int vacant = f.AddRunner("", "Vacant", "H21", "", 106);
        const int siim = f.AddRunner("Siim", "Saar", "H21", "OK Ilves", 107);
        const int kati = f.AddRunner("Kati", "Kuusk", "D21", "OK Ilves", 201, 9);
        const int liis = f.AddRunner("Liis", "Lepp", "D21", "Tartu OK", 202, 1);
        // Each runner's start plus time and the punch seconds are picked so that the list ties and
        // places in the expected files hold. Any change here means regenerating them.
        const int mari = f.AddRunner("Mari", "Mänd", "D21", "OK Ilves", 203, 1);
        f.SetResult(mart, 1, 10 * kMin, 30 * kMin, 0, {{31, 600, 1}, {32, 1200, 1}, {33, 1500, 1}});
        f.SetResult(jaan, 1, 12 * kMin, 31 * kMin, 0, {{31, 600, 1}, {32, 1200, 1}, {33, 1600, 1}});
        f.SetResult(peeter, 1, 12 * kMin, 31 * kMin, 0, {{31, 700, 1}, {32, 650, 1}, {33, 1700, 1}});
        f.SetResult(toomas, 1, 15 * kMin, 32 * kMin, 0, {{31, 500, 1}, {32, 1300, 1}, {33, 1800, 1}});
        f.SetResult(ott, 1, 16 * kMin, 25 * kMin, 4, {{31, 500, 1}, {32, -1, 3}, {33, 1400, 1}});
        f.SetResult(vacant, 1, 17 * kMin, -1, 7);
        f.SetResult(siim, 1, 18 * kMin, -1, 9);
        f.SetResult(kati, 1, 10 * kMin, 28 * kMin, 0, {{41, 900, 1}, {42, 1500, 1}});
        f.SetResult(liis, 1, 11 * kMin, 27 * kMin, 0, {{41, 800, 1}, {42, 1400, 1}});
        f.SetResult(mari, 1, 12 * kMin, 29 * kMin, 0, {{41, 1000, 1}, {42, 1500, 1}});
        f.SetResult(mart, 2, 5 * kMin, 20 * kMin, 0, {{51, 400, 1}, {52, 900, 1}});
        f.SetResult(jaan, 2, 6 * kMin, 19 * kMin, 0, {{51, 300, 1}, {52, 900, 1}});
        f.SetResult(peeter, 2, 7 * kMin, -1, 7);
        f.SetResult(ott, 2, 8 * kMin, 21 * kMin, 0, {{51, 500, 1}, {52, 1000, 1}});
        f.SetResult(liis, 2, 9 * kMin, 22 * kMin, 0, {{51, 500, 1}, {52, 1100, 1}});
        f.SetResult(mari, 2, 10 * kMin, 21 * kMin, 0, {{51, 450, 1}, {52, 1000, 1}});

        // The event name holds "&" so the pages show whether header fields are escaped.
        settings_.resultHeader = SourceDir() + "/share/common/report_header.htm";
        settings_.eventName = "Spring Cup & Friends";
        settings_.eventDate = "1.-2. May 2026";
        settings_.countries = {{"EST", "Estonia"}};
        place_.eventDir = fx_.Dir();
        place_.programDir = SourceDir() + "/share";
        place_.clock = &fx_.Clock();
    }

    // Both classes on day 1. The column text is read against the default result columns, with a
    // leading "-" or "/width" as the list syntax allows.
    ResultListOptions Options(ListMode mode, const std::string& columns) {
        ResultListOptions o;
        o.mode = mode;
        o.classes = {"H21", "D21"};
        o.columns = ColumnsFromList(columns, DefaultResultColumns(false));
        o.day = 1;
        return o;
    }

    test::ListEventFixture fx_;
    ReportSettings settings_;
    ReportPlace place_;
};

// The split columns of a day's row as the split building reads them: a NULL triple is an
// unused slot, a status 0 ends the row, a status 3 ends it and is kept, a NULL time is none.
TEST_F(ListPages, SplitColumnsAreReadAsFarAsTheSplitBuildingLooks) {
    Database& db = fx_.Data().ResultsDb();
    Statement pick = db.Prepare("SELECT \"runner_id\" FROM \"Result\" WHERE \"eday\"=1 ORDER BY \"id\" LIMIT 1");
    ASSERT_TRUE(pick.Step());
    const int runner = pick.Int(0);
    // Before each case, every split slot is marked unused with status 9, so columns set by an
    // earlier case cannot leak into the next one.
    std::string unused = "UPDATE \"Result\" SET \"c_1_status\"=9";
    for (int n = 2; n <= kMaxSplitEntries; ++n) unused += ",\"c_" + std::to_string(n) + "_status\"=9";
    struct Case {
        const char* set;
        std::vector<std::array<int, 3>> expected;  // nr, time, status
    };
    // A NULL slot reads as {0, -1, 9} and reading goes on past it. Status 0 stops before its slot.
    // Status 3 is kept and then stops. A NULL time reads as -1.
    const Case cases[] = {
        {"\"c_1_nr\"=31,\"c_1_time\"=1000,\"c_1_status\"=1,\"c_2_nr\"=NULL,\"c_2_time\"=NULL,\"c_2_status\"=NULL,"
         "\"c_3_nr\"=32,\"c_3_time\"=2000,\"c_3_status\"=1",
         {{31, 1000, 1}, {0, -1, 9}, {32, 2000, 1}}},
        {"\"c_1_nr\"=31,\"c_1_time\"=1000,\"c_1_status\"=1,\"c_2_nr\"=33,\"c_2_time\"=1500,\"c_2_status\"=0,"
         "\"c_3_nr\"=32,\"c_3_time\"=2000,\"c_3_status\"=1",
         {{31, 1000, 1}}},
        {"\"c_1_nr\"=31,\"c_1_time\"=1000,\"c_1_status\"=3,\"c_2_nr\"=32,\"c_2_time\"=2000,\"c_2_status\"=1",
         {{31, 1000, 3}}},
        {"\"c_1_nr\"=31,\"c_1_time\"=NULL,\"c_1_status\"=1,\"c_2_nr\"=32,\"c_2_time\"=0,\"c_2_status\"=2",
         {{31, -1, 1}, {32, 0, 2}}},
    };
    // A new DbReportData is built after each update, so every case reads the rows as that case
    // left them.
    for (const Case& c : cases) {
        db.Exec(unused);
        Statement set = db.Prepare(std::string("UPDATE \"Result\" SET ") + c.set +
                                   " WHERE \"runner_id\"=?1 AND \"eday\"=1");
        set.Bind(1, runner);
        set.Run();
        DbReportData data(fx_.Data());
        const ResultInfo* row = data.DayResult(runner, 1, true);
        ASSERT_NE(row, nullptr) << c.set;
        std::vector<std::array<int, 3>> got;
        for (const SplitEntry& col : row->columns) got.push_back({col.nr, static_cast<int>(col.time), col.status});
        EXPECT_EQ(got, c.expected) << c.set;
    }
}

TEST_F(ListPages, ResultListPreformatted) {
    DbReportData data(fx_.Data());
    const auto paths = WriteResultList(data, settings_, place_,
                                       Options(ListMode::Results, "Pos.,Nr,Name,Club,Country,Result,-time,Pos.Grp"));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(fs::path(paths[0]).filename(), "_results0.htm");
    ExpectSameAsFile(paths[0], "results_pre.htm");
    const std::string page = test::FileText(paths[0]);
    // Pages start with the UTF-8 BOM and use CRLF line ends.
    EXPECT_EQ(page.rfind("\xEF\xBB\xBF<!DOCTYPE html>\r\n", 0), 0u);
    EXPECT_NE(page.find("&lt;b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<b>       "), std::string::npos);  // the club is text, not markup
    EXPECT_TRUE(fs::exists(place_.ResultsDir() + "/style.css"));
}

TEST_F(ListPages, ResultListInTableWithFilters) {
    settings_.resInTable = true;
    DbReportData data(fx_.Data());
    ResultListOptions o = Options(ListMode::Results, "Pos.,Name,Club,Result,PosCl.");
    o.allResults = true;
    o.limit = true;
    // With places 1, 2, 2 for the first three H21 runners, the cut falls after Peeter.
    o.first = 3;  // H21: counts 1..3 printed (places 1, 2, 2), then statuses are cut too
    const auto paths = WriteResultList(data, settings_, place_, o);
    ExpectSameAsFile(paths[0], "results_table.htm");
}

// Without allResults, the vacant row and the row with no result stay out. Ott's status row stays
// in.
TEST_F(ListPages, VacantAndNoResultRowsOnlyWithAllResults) {
    DbReportData data(fx_.Data());
    ResultListOptions o = Options(ListMode::Results, "Name,Result");
    o.classes = {"H21"};
    std::string page = test::FileText(WriteResultList(data, settings_, place_, o)[0]);
    EXPECT_EQ(page.find("Vacant"), std::string::npos);
    EXPECT_EQ(page.find("Siim Saar"), std::string::npos);
    EXPECT_NE(page.find("Ott Puu"), std::string::npos);
    EXPECT_EQ(page.find("noprint"), std::string::npos);  // one class: no navigation
    o.allResults = true;
    page = test::FileText(WriteResultList(data, settings_, place_, o)[0]);
    EXPECT_NE(page.find("Vacant"), std::string::npos);
    EXPECT_NE(page.find("Siim Saar"), std::string::npos);
}

TEST_F(ListPages, PrizeListStopsAtThePrizeCount) {
    DbReportData data(fx_.Data());
    ResultListOptions o = Options(ListMode::Results, "Pos.,Name");
    o.classes = {"H21"};
    // The prize cut follows places: Mart 1, Jaan 2 and Peeter 2 fill the 3 prizes, and Toomas at
    // place 4 is left out.
    o.prizes = true;  // H21 has 3 prizes
    const std::string page = test::FileText(WriteResultList(data, settings_, place_, o)[0]);
    EXPECT_NE(page.find("Peeter Mets"), std::string::npos);
    EXPECT_EQ(page.find("Toomas Org"), std::string::npos);
}

TEST_F(ListPages, SplitList) {
    settings_.controlNames = true;
    // Control names are switched on both in the list settings and in the stored data settings.
    fx_.Data().SetSettings([&] {
        DataSettings s = fx_.Data().Settings();
        s.controlNames = true;
        return s;
    }());
    DbReportData data(fx_.Data());
    const auto paths = WriteResultList(data, settings_, place_, Options(ListMode::Splits, "Pos.,Name,Result,Splits"));
    // The file number follows the list mode: _results0 for results, _results1 for splits,
    // _results2 for totals.
    EXPECT_EQ(fs::path(paths[0]).filename(), "_results1.htm");
    ExpectSameAsFile(paths[0], "splits_pre.htm");
}

TEST_F(ListPages, SplitListInTable) {
    settings_.resInTable = true;
    settings_.splitPosLen2 = false;
    DbReportData data(fx_.Data());
    const auto paths = WriteResultList(data, settings_, place_, Options(ListMode::Splits, "Pos.,Name,Result,Splits"));
    ExpectSameAsFile(paths[0], "splits_table.htm");
}

TEST_F(ListPages, TotalList) {
    DbReportData data(fx_.Data());
    ResultListOptions o = Options(ListMode::Total, "Pos.,Name,Club,StartTime,Race,Result");
    o.day = 2;
    o.allResults = true;
    const auto paths = WriteResultList(data, settings_, place_, o);
    EXPECT_EQ(fs::path(paths[0]).filename(), "_results2.htm");
    ExpectSameAsFile(paths[0], "total_pre.htm");
}

// Day 2 writes each day's page with its split pages by class and then one total page, all listed
// after the index.
TEST_F(ListPages, IndexWithDaySplitAndTotalPages) {
    settings_.splits = true;
    settings_.runnerDetails = true;
    DbReportData data(fx_.Data());
    ResultListOptions o = Options(ListMode::Results, "Pos.,Name,Club,Result,-time,Splits");
    o.day = 2;
    const auto paths = WriteIndexPages(data, settings_, place_, o);
    std::vector<std::string> names;
    for (const auto& p : paths) names.push_back(fs::path(p).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"index.htm", "day_1.htm", "split_1_D21.htm", "split_1_H21.htm",
                                               "day_2.htm", "split_2_D21.htm", "split_2_H21.htm", "total.htm"}));
    ExpectSameAsFile(paths[0], "index.htm");
    ExpectSameAsFile(place_.WebDir() + "/day_2.htm", "web_day_2.htm");
    ExpectSameAsFile(place_.WebDir() + "/split_1_H21.htm", "web_split_1_H21.htm");
    ExpectSameAsFile(place_.WebDir() + "/total.htm", "web_total.htm");
    EXPECT_TRUE(fs::exists(place_.WebDir() + "/style_p.css"));

    WebExport wx;
    wx.Load(fx_.Dir() + "/webexport.txt");
    ASSERT_NE(wx.Get("101_name"), nullptr);
    EXPECT_EQ(*wx.Get("101_name"), "Mart Kask");
    EXPECT_EQ(*wx.Get("101_1_sc"), "4");
    // Mart's second control is 32 at 1200 s, stored as 120000. The leg 1200 − 600 = 600 s gives
    // 60000, and the course's second leg is 400.
    EXPECT_EQ(*wx.Get("101_1_2"), "32\t120000\t60000\t1\t1\t400");  // code, time, leg, pos, leg pos, leg length
    // Mart's total is 30:00 + 20:00 = 50 * kMin.
    EXPECT_EQ(*wx.Get("101_res"), std::to_string(50 * kMin));
    EXPECT_EQ(*wx.Get("106_1_pos"), "32768");  // set also for rows the filters leave out
}

TEST_F(ListPages, StartListByClass) {
    DbReportData data(fx_.Data());
    StartListOptions o;
    o.report = 0;
    o.classes = {"H21", "D21"};
    o.columns = DefaultStartColumns(false);
    for (int id : {kStNr, kStName, kStClub, kStCountry, kStStartTime, kStBehind}) o.columns[id].ticked = true;
    o.day = 1;
    o.days = 2;
    const std::string path = WriteStartList(data, settings_, place_, o);
    EXPECT_EQ(fs::path(path).filename(), "_startlist0.htm");
    ExpectSameAsFile(path, "startlist0.htm");
}

TEST_F(ListPages, StartListOverAllRacesAndByCourse) {
    DbReportData data(fx_.Data());
    StartListOptions o;
    o.report = 1;
    o.classes = {"D21"};
    o.columns = DefaultStartColumns(false);
    for (int id : {kStNr, kStName, kStStartTime}) o.columns[id].ticked = true;
    o.shortTime = true;
    o.days = 2;
    // Report 1 puts every race on one line. Liis starts 11 minutes after 10:00 on race 1 and 9
    // minutes after 11:00 on race 2.
    std::string page = test::FileText(WriteStartList(data, settings_, place_, o));
    // one line per runner with both races' start times (10:11 then 11:09 for Liis Lepp)
    EXPECT_NE(page.find("  202 Liis Lepp                      10:11      11:09      \r\n"), std::string::npos) << page;
    // Report 3 groups race 2 by course. Both classes ran course 3, so one course block holds every
    // runner.
    o.report = 3;
    o.day = 2;
    o.classes = {"H21", "D21"};
    page = test::FileText(WriteStartList(data, settings_, place_, o));
    EXPECT_NE(page.find("<span class=\"classheader\">3</span>"), std::string::npos);
    // every runner of race 2 on a line of its own
    for (const char* name : {"Kask", "Tamm", "Mets", "Org", "Puu", "Vacant", "Saar", "Kuusk", "Lepp", "Mänd"}) {
        const size_t at = page.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(page.find(name, at + 1), std::string::npos) << name;
        // The nearest line break before the name must be followed by two spaces, so the name
        // begins its own line rather than continuing another.
        EXPECT_EQ(page.rfind("\r\n  ", at), page.rfind("\r\n", at)) << name << " does not start a line";
    }
}

TEST_F(ListPages, MinuteList) {
    DbReportData data(fx_.Data());
    StartListOptions o;
    // Report 4 writes the minute list as _startlist4.htm.
    o.report = 4;
    o.classes = {"H21", "D21"};
    o.day = 1;
    const std::string path = WriteMinuteList(data, settings_, place_, o);
    EXPECT_EQ(fs::path(path).filename(), "_startlist4.htm");
    ExpectSameAsFile(path, "minute4.htm");
}

// The texts of a pattern's first capture, in page order.
std::vector<std::string> AllMatches(const std::string& page, const std::string& before, const std::string& after) {
    std::vector<std::string> out;
    // Each search resumes after the end of the previous opening text. An opening with no closing
    // text after it ends the scan.
    for (size_t at = page.find(before); at != std::string::npos; at = page.find(before, at)) {
        at += before.size();
        const size_t end = page.find(after, at);
        if (end == std::string::npos) break;
        out.push_back(page.substr(at, end - at));
    }
    return out;
}

// The page's title, without the line breaks around it.
std::string Title(const std::string& page) {
    const auto titles = AllMatches(page, "<title>", "</title>");
    if (titles.empty()) return {};
    const std::string& t = titles.front();
    // An empty or whitespace-only title yields an empty string.
    const size_t first = t.find_first_not_of("\r\n ");
    const size_t last = t.find_last_not_of("\r\n ");
    return first == std::string::npos ? std::string() : t.substr(first, last - first + 1);
}

// The class links lead through the classes in the order their blocks come (the classes were
// chosen H21 first; the blocks come D21 first), and each page is titled by its kind.
TEST_F(ListPages, LinksFollowTheBlocksAndTitlesNameTheList) {
    DbReportData data(fx_.Data());
    const struct {
        ListMode mode;
        const char* title;
    } cases[] = {{ListMode::Results, "Results"}, {ListMode::Splits, "Splits"}, {ListMode::Total, "Total"}};
    for (const auto& c : cases) {
        ResultListOptions o = Options(c.mode, "Pos.,Name,Result,Splits");
        // Totals need race 2, since a total over one race is not checked here.
        o.day = c.mode == ListMode::Total ? 2 : 1;
        const std::string page = test::FileText(WriteResultList(data, settings_, place_, o)[0]);
        const auto blocks = AllMatches(page, "<a id=\"", "\"");
        EXPECT_EQ(blocks, (std::vector<std::string>{"D21", "H21"})) << c.title;
        EXPECT_EQ(AllMatches(page, "<a href=\"#", "\""), blocks) << c.title;
        EXPECT_EQ(Title(page), c.title);
    }
    StartListOptions so;
    so.report = 0;
    so.classes = {"H21", "D21"};
    so.columns = DefaultStartColumns(false);
    so.day = 1;
    const std::string start = test::FileText(WriteStartList(data, settings_, place_, so));
    const auto blocks = AllMatches(start, "<a id=\"", "\"");
    EXPECT_EQ(blocks, (std::vector<std::string>{"D21", "H21"}));
    EXPECT_EQ(AllMatches(start, "<a href=\"#", "\""), blocks);
    // The index lists the classes in the order of the blocks of its pages too.
    const auto written = WriteIndexPages(data, settings_, place_, Options(ListMode::Results, "Pos.,Name,Result"));
    // The index's bold class names and the first index page's anchors follow the same D21, H21
    // order.
    EXPECT_EQ(AllMatches(test::FileText(written[0]), "<td><b>", "</b>"), blocks);
    EXPECT_EQ(AllMatches(test::FileText(written[1]), "<a id=\"", "\""), blocks);
}

// A race without a course setter: the place stands alone in every list's heading.
TEST_F(ListPages, NoEmptyBracketsAfterThePlace) {
    for (int race = 1; race <= 2; ++race) {
        EventRow before = *fx_.Data().ReadEvent(race);
        EventRow after = before;
        // Every race loses its course setter, so a heading that put it in brackets after the place
        // would show "()".
        after.coursemaster.clear();
        fx_.Data().UpdateEvent(before, after);
    }
    DbReportData data(fx_.Data());
    std::vector<std::string> pages;
    for (ListMode mode : {ListMode::Results, ListMode::Splits, ListMode::Total}) {
        ResultListOptions o = Options(mode, "Pos.,Name,Result");
        o.day = 2;
        pages.push_back(test::FileText(WriteResultList(data, settings_, place_, o)[0]));
    }
    StartListOptions so;
    so.classes = {"H21", "D21"};
    so.columns = DefaultStartColumns(false);
    so.days = 2;
    for (int report : {0, 1}) {
        so.report = report;
        pages.push_back(test::FileText(WriteStartList(data, settings_, place_, so)));
    }
    for (const std::string& page : pages) {
        EXPECT_NE(page.find("Pine Forest"), std::string::npos);
        EXPECT_EQ(page.find("()"), std::string::npos) << page.substr(0, 1500);
    }
}

TEST_F(ListPages, HeaderTemplateRules) {
    const std::string tpl = fx_.Dir() + "/tpl.htm";
    // The BOM is dropped. Only a line that is exactly a placeholder is replaced: the "<%TITLE%> "
    // line with a trailing space stays as it is. The event field is escaped, while the info field
    // goes in as markup. "NON" yields no lines, and a missing file throws.
    std::ofstream(tpl, std::ios::binary) << "\xEF\xBB\xBF<html>\r\n<%TITLE%>\r\n<%TITLE%> \r\n<%EVENT%>\r\n<%INFO%>\r\n";
    const HtmlPage page = LoadReportHeader(tpl, {"Results", "A<B", "", "<b>x</b>"});
    EXPECT_EQ(page.Lines(), (std::vector<std::string>{"<html>", "Results", "<%TITLE%> ", "A&lt;B", "<b>x</b>"}));
    EXPECT_TRUE(LoadReportHeader("NON", {}).Lines().empty());
    try {
        LoadReportHeader(fx_.Dir() + "/missing.htm", {});
        FAIL() << "no error for a missing template";
    } catch (const ResultsError& e) {
        EXPECT_STREQ(e.what(), "Can't find report header file");
    }
}

TEST_F(ListPages, MissingTemplateWritesNoPage) {
    settings_.resultHeader = fx_.Dir() + "/missing.htm";
    DbReportData data(fx_.Data());
    // The template is loaded before any file is written, so a missing template leaves neither the
    // index nor the day page behind.
    EXPECT_THROW(WriteIndexPages(data, settings_, place_, Options(ListMode::Results, "Name")), ResultsError);
    EXPECT_FALSE(fs::exists(place_.WebDir() + "/index.htm"));
    EXPECT_FALSE(fs::exists(place_.WebDir() + "/day_1.htm"));
}

TEST_F(ListPages, ClassNamesCannotLeaveTheWebFolder) {
    ClassRow c;
    c.shortname = "../x";
    fx_.Data().InsertClass(c);
    const int id = fx_.AddRunner("Evil", "Name", "../x", "", 900);
    fx_.SetResult(id, 1, 0, 20 * kMin, 0, {{31, 100, 1}});
    settings_.splits = true;
    DbReportData data(fx_.Data());
    ResultListOptions o = Options(ListMode::Results, "Name,Splits");
    o.classes = {"../x"};
    WriteIndexPages(data, settings_, place_, o);
    // The slash in "../x" becomes "_", so the split page stays inside the web folder and nothing
    // is written next to the event folder.
    EXPECT_TRUE(fs::exists(place_.WebDir() + "/split_1_.._x.htm"));
    EXPECT_FALSE(fs::exists(place_.eventDir + "/x.htm"));
}

TEST_F(ListPages, CalcPlacesStoresTiesAndMinusOneForStatuses) {
    DbReportData data(fx_.Data());
    // Ties share a place and the next runner skips it: 1, 2, 2, then 4. Ott (status 4), the vacant
    // place and Siim are stored as -1.
    data.StorePlaces(1, ComputeStoredPlaces(data, data.ClassNames(), 1));
    // Returns -99 when no runner has the number, so a missing runner fails the comparison instead
    // of matching.
    auto place = [&](int number) {
        for (const RunnerRow& r : fx_.Data().ReadRunners())
            if (r.number == number) return fx_.Data().FindResult(r.id, 1)->place;
        return -99;
    };
    EXPECT_EQ((std::vector<int>{place(101), place(102), place(103), place(104), place(105), place(106), place(107)}),
              (std::vector<int>{1, 2, 2, 4, -1, -1, -1}));
    // D21: Liis 27:00 is 1; Kati (level 9) is not counted, so Mari at 29:00 is 2.
    EXPECT_EQ(place(202), 1);
    EXPECT_EQ(place(203), 2);
}

}  // namespace
}  // namespace orv
