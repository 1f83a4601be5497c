// orvalis-cli report and calc-places on the fixture event: the files written and printed,
// the settings of "setup.ini", the saved column choice of the report dialog, and usage errors.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../../support/file_text.h"
#include "../../support/run_command.h"
#include "../../support/source_dir.h"
#include "common/ini_file.h"
#include "event_fixture.h"
#include "orvalis/results/report_form.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_settings.h"

namespace orv {
namespace {

using test::SourceDir;

namespace fs = std::filesystem;

// The binary folder comes from ORV_BIN_DIR when set, otherwise from the build-time
// ORV_TEST_BIN_DIR. Each test skips if the binary is absent.
std::string Cli() {
    const char* d = std::getenv("ORV_BIN_DIR");
    return std::string(d ? d : ORV_TEST_BIN_DIR) + "/orvalis-cli";
}
using RunResult = test::CommandResult;

class CliReport : public ::testing::Test {
protected:
    // Copies the shipped styles and header template into a private program folder that Run points
    // the CLI at. It saves a two-day event named "Spring Cup". Jaan (30:00) beats Mart (31:00) on
    // race 1, Liis does not finish (status 3, time -1), and only Mart has a race-2 result.
    void SetUp() override {
        program_ = fx_.Dir() + "/program";
        fs::create_directories(program_ + "/common");
        for (const char* f : {"style.css", "style_p.css", "report_header.htm"})
            fs::copy_file(SourceDir() + "/share/common/" + f, program_ + "/common/" + f);
        EventSettings es;
        es.days = 2;
        es.eEventName = "Spring Cup";
        es.Save(fx_.Dir());
        // The club "<b>" checks that club names are escaped as text in the written page.
        const int a = fx_.AddRunner("Mart", "Kask", "H21", "<b>", 101);
        const int b = fx_.AddRunner("Jaan", "Tamm", "H21", "OK Ilves", 102);
        const int c = fx_.AddRunner("Liis", "Lepp", "D21", "Tartu OK", 201);
        fx_.SetResult(a, 1, 0, 31 * 6000, 0, {{31, 600, 1}, {32, 1200, 1}, {33, 1500, 1}});
        fx_.SetResult(b, 1, 0, 30 * 6000, 0, {{31, 650, 1}, {32, 1150, 1}, {33, 1600, 1}});
        fx_.SetResult(c, 1, 0, -1, 3);  // did not finish
        fx_.SetResult(a, 2, 0, 20 * 6000, 0);
    }
    // The settings go to setup.ini in the event folder, which is where the CLI reads
    // ProgramSettings from.
    void WriteSetup(const ProgramSettings& ps) {
        IniFile ini;
        ps.WriteTo(ini);
        ini.Save(fx_.Dir() + "/setup.ini");
    }
    // Every call gets --program-dir so the CLI uses the templates copied in SetUp.
    RunResult Run(const std::string& args) {
        return test::RunCommand(Cli() + " " + args + " --program-dir '" + program_ + "'");
    }

    test::ListEventFixture fx_;
    std::string program_;
};

TEST_F(CliReport, ResultListWithColumnsPrintsItsPath) {
    if (!fs::exists(Cli())) GTEST_SKIP() << "orvalis-cli is not built";
    const RunResult r =
        Run("report results '" + fx_.Dir() + "' --race 1 --classes H21 --columns 'Pos.,Nr,Name/12,Club/4,Result'");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, fx_.Dir() + "/results/_results0.htm\n");
    const std::string page = test::FileText(fx_.Dir() + "/results/_results0.htm");
    EXPECT_NE(page.find("   1.   102 Jaan Tamm    OK I 00:30.00  \r\n"), std::string::npos) << page;
    // "<b>" is cut to 4 characters first and then escaped, so it takes four columns but appears as
    // "&lt;b&gt;".
    EXPECT_NE(page.find("   2.   101 Mart Kask    &lt;b&gt;  00:31.00  \r\n"), std::string::npos) << page;
    EXPECT_NE(page.find("<h1>\r\nSpring Cup\r\n</h1>"), std::string::npos);  // shipped template, event name
}

TEST_F(CliReport, SettingsAndSavedColumnsAreUsed) {
    if (!fs::exists(Cli())) GTEST_SKIP() << "orvalis-cli is not built";
    ProgramSettings ps;
    // "NON" turns the header template off, so the day page starts right after the BOM with its
    // navigation block.
    ps.eResultHeader = "NON";
    ps.cbResInTable = true;
    ps.cbSplits = true;
    ps.eTransDNF = "Katk";
    WriteSetup(ps);
    IniFile form;
    // A saved form of two result columns, both ticked. The widths 10 and 9 show up as the padding
    // of "Nimi" and "Aeg" in the table header.
    form.SetInt("Results", "n", 2);
    form.Set("Results", "1", "Nimi/10");
    form.SetBool("Results", "1chk", true);
    form.SetInt("Results", "1nr", 2);
    form.Set("Results", "2", "Aeg/9");
    form.SetBool("Results", "2chk", true);
    form.SetInt("Results", "2nr", 12);
    form.Save(ReportFormPath(fx_.Dir()));
    // For race 2, the index covers both days, the split pages of each class and the total page.
    // The first output line is the index path.
    const RunResult r = Run("report index '" + fx_.Dir() + "' --race 2");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.substr(0, r.output.find('\n')), fx_.Dir() + "/web/index.htm");
    EXPECT_NE(r.output.find("/web/split_1_H21.htm\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("/web/total.htm\n"), std::string::npos) << r.output;
    const std::string day1 = test::FileText(fx_.Dir() + "/web/day_1.htm");
    EXPECT_EQ(day1.rfind("\xEF\xBB\xBF<div id=\"noprint\">", 0), 0u) << "no template with NON";
    EXPECT_NE(day1.find("<td>Nimi      </td><td>Aeg      </td>"), std::string::npos) << day1;
    // The DNF text from setup.ini ("Katk") replaces Liis's missing time.
    EXPECT_NE(day1.find("<td>Liis Lepp </td><td>Katk     </td>"), std::string::npos) << day1;
}

TEST_F(CliReport, ASavedFormWithoutTicksStillWritesTheColumns) {
    if (!fs::exists(Cli())) GTEST_SKIP() << "orvalis-cli is not built";
    // The report dialog's file after OK with no column ticked (as older versions saved it).
    IniFile form;
    // No "chk" keys are written, so no column is ticked. The CLI warns and writes the default
    // columns instead of an empty list.
    for (const auto& [kind, count] : {std::pair<std::string, int>{"Results", 21}, {"Start", 13}}) {
        form.SetInt(kind, "n", count);
        for (int i = 1; i <= count; ++i) form.Set(kind, std::to_string(i), "Col" + std::to_string(i) + "/5");
    }
    form.Save(ReportFormPath(fx_.Dir()));
    RunResult r = Run("report results '" + fx_.Dir() + "' --race 1 --classes H21");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("warning: " + ReportFormPath(fx_.Dir()) +
                            " ticks no column for result lists; writing the default columns (Pos., Nr, Name, Club, "
                            "Result, -time)"),
              std::string::npos)
        << r.output;
    const std::string page = test::FileText(fx_.Dir() + "/results/_results0.htm");
    EXPECT_NE(page.find("Jaan Tamm"), std::string::npos) << page;
    EXPECT_NE(page.find("00:30.00"), std::string::npos) << page;
    r = Run("report startlist '" + fx_.Dir() + "' --race 1");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("ticks no column for start lists"), std::string::npos) << r.output;
    EXPECT_NE(test::FileText(fx_.Dir() + "/results/_startlist0.htm").find("Liis Lepp"), std::string::npos);
}

TEST_F(CliReport, StartAndMinuteListsAndCalcPlaces) {
    if (!fs::exists(Cli())) GTEST_SKIP() << "orvalis-cli is not built";
    // Report 0 is the start list by class. The minute list in the next call uses report 6 and
    // writes _startlist6.htm.
    RunResult r = Run("report startlist '" + fx_.Dir() + "' --race 1 --report 0 --time-format HH:MM");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, fx_.Dir() + "/results/_startlist0.htm\n");
    r = Run("report minutes '" + fx_.Dir() + "' --race 1 --report 6 --classes D21,H21");
    ASSERT_EQ(r.status, 0) << r.output;
    // All three runners start at 0 on race 1, whose zero time is 10:00, so they share one minute
    // line.
    EXPECT_NE(test::FileText(fx_.Dir() + "/results/_startlist6.htm").find("[10:00.00]  101;   102;   201; "),
              std::string::npos);
    r = Run("calc-places '" + fx_.Dir() + "' --race 1");
    ASSERT_EQ(r.status, 0) << r.output;
    // Places are read in ReadRunners order, which the expectations take as Mart, Jaan, Liis.
    // Jaan's 30:00 gives Mart place 2, and Liis's DNF gives -1.
    int places[3] = {};
    int i = 0;
    for (const RunnerRow& row : fx_.Data().ReadRunners()) places[i++] = fx_.Data().FindResult(row.id, 1)->place;
    EXPECT_EQ(places[0], 2);
    EXPECT_EQ(places[1], 1);
    EXPECT_EQ(places[2], -1);
}

TEST_F(CliReport, ErrorsAreReported) {
    if (!fs::exists(Cli())) GTEST_SKIP() << "orvalis-cli is not built";
    // An unknown report kind and an unknown report number for minutes are usage errors with status
    // 2. A missing event folder fails and must not be created.
    EXPECT_EQ(Run("report bogus '" + fx_.Dir() + "' --race 1").status, 2);
    EXPECT_NE(Run("report results '" + fx_.Dir() + "/nowhere' --race 1").status, 0);
    EXPECT_FALSE(fs::exists(fx_.Dir() + "/nowhere"));
    EXPECT_EQ(Run("report minutes '" + fx_.Dir() + "' --race 1 --report 2").status, 2);
    EXPECT_EQ(Run("report results '" + fx_.Dir() + "' --race 1 --columns Pos.,Nonsense").status != 0, true);
    ProgramSettings ps;
    // A header path that does not exist must fail with the message below before any result page is
    // written.
    ps.eResultHeader = fx_.Dir() + "/nothing.htm";
    WriteSetup(ps);
    const RunResult r = Run("report results '" + fx_.Dir() + "' --race 1");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("Can't find report header file"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(fx_.Dir() + "/results/_results0.htm"));
}

}  // namespace
}  // namespace orv
