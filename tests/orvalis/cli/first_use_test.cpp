// What a new user meets with the command-line programs: a fresh program directory is seeded
// with the shipped files so every report works without the main program ever having run;
// help for every command; options that do not apply are refused; failed commands leave no
// folders behind; the generated event reads like a real one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "../../support/file_text.h"
#include "../../support/run_command.h"
#include "../../support/temp_dir.h"
#include "common/ini_file.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::RunCommand;

// Only builds the command line; RunCommand runs it.
std::string Cli(const std::string& args) { return test::BinProgram("orvalis-cli") + " " + args; }

// A generated event with results whose program directory has never been used.
class FreshEvent : public ::testing::Test {
protected:
    // Each test gets a new event: 150 runners, 2 races, 2 classes and seed 7. With --results and
    // --result-percent 100 every runner has a result. The program folder is new and is filled only
    // by this command.
    void SetUp() override {
        ev_ = dir_.File("ev");
        prog_ = dir_.File("prog");
        const auto r = RunCommand(Cli("generate " + ev_ + " --runners 150 --races 2 --classes 2 --seed 7 --results "
                                      "--result-percent 100 --program-dir " + prog_));
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // Extra options go after --program-dir; an empty "more" leaves a trailing blank.
    test::CommandResult Report(const std::string& kind, const std::string& more = "") {
        return RunCommand(Cli("report " + kind + " " + ev_ + " --program-dir " + prog_ + " " + more));
    }
    test::TempDir dir_;
    std::string ev_, prog_;
};

TEST_F(FreshEvent, EveryReportWorksWithoutTheMainProgram) {
    for (const char* kind : {"results", "splits", "total", "index", "startlist", "minutes"}) {
        // Only the total list is asked for race 2; the others use the default race.
        const auto r = Report(kind, std::string(kind) == "total" ? "--race 2" : "");
        EXPECT_EQ(r.status, 0) << kind << ": " << r.output;
    }
    // Both the results and the web folder must get the two style sheets written by the reports.
    for (const char* folder : {"results", "web"}) {
        EXPECT_TRUE(fs::exists(ev_ + "/" + folder + "/style.css")) << folder;
        EXPECT_TRUE(fs::exists(ev_ + "/" + folder + "/style_p.css")) << folder;
    }
    // The shipped report header is copied into the new program folder.
    EXPECT_TRUE(fs::exists(prog_ + "/common/report_header.htm"));
}

TEST_F(FreshEvent, AReportRestylesAFolderLeftWithoutStyleSheets) {
    fs::create_directories(ev_ + "/results");  // as an earlier failed run left it
    // The folder already exists but has no sheets; the report must still write them.
    ASSERT_EQ(Report("results").status, 0);
    EXPECT_TRUE(fs::exists(ev_ + "/results/style.css"));
    // Replaces the sheet with the operator's own content; the next report must leave it untouched.
    std::ofstream(ev_ + "/results/style.css") << "mine";
    ASSERT_EQ(Report("results").status, 0);
    EXPECT_EQ(test::FileText(ev_ + "/results/style.css"), "mine");  // the operator's own sheet stays
}

TEST_F(FreshEvent, NoValueOrHeaderIsCut) {
    auto r = Report("total", "--race 2");
    ASSERT_EQ(r.status, 0) << r.output;
    // The first output line is the path of the written file; its content is read here.
    const std::string total = test::FileText(r.output.substr(0, r.output.find('\n')));
    // Places of ten and more keep their closing bracket: "(11)", never "(11".
    EXPECT_TRUE(std::regex_search(total, std::regex(R"(\(\d\d\))"))) << "no place of 10 or more in the fixture";
    // Fails if a place such as "(11" is followed by any character other than a digit or ')', which
    // is what a cut bracket looks like.
    EXPECT_FALSE(std::regex_search(total, std::regex(R"(\(\d+[^\d)])")));
    r = Report("startlist");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string written = r.output.substr(0, r.output.find('\n'));
    // The start list file written must contain the "StartTime" column.
    EXPECT_NE(test::FileText(written).find("StartTime"), std::string::npos);
}

// Every case exits with status 2 and names the problem. "--classes ," and an empty --columns leave
// no names at all, and the start list's column list does not include "Pos.".
TEST_F(FreshEvent, OptionsThatDoNotApplyAreRefused) {
    struct Case {
        const char* kind;
        const char* options;
        const char* text;
    } cases[] = {
        {"results", "--time-format HH:MM", "--time-format applies to start and minute lists only"},
        {"results", "--report 2", "--report applies to start and minute lists only"},
        {"startlist", "--prizes", "--prizes applies to result lists only"},
        {"minutes", "--by course", "--by applies to result lists only"},
        {"results", "--classes H21,Nope", "the event has no class \"Nope\""},
        {"results", "--classes ,", "--classes needs at least one class name"},
        {"results", "--columns \"\"", "--columns needs at least one column name"},
        {"results", "--columns Name,Colour", "Unknown column: Colour (columns: Pos., Nr, Name,"},
        {"startlist", "--columns Nr,Pos.", "(columns: Nr, Name,"},
    };
    for (const Case& c : cases) {
        const auto r = Report(c.kind, c.options);
        EXPECT_EQ(r.status, 2) << c.kind << " " << c.options << ": " << r.output;
        EXPECT_NE(r.output.find(c.text), std::string::npos) << c.kind << " " << c.options << ": " << r.output;
    }
}

TEST_F(FreshEvent, GeneratedEventHasANameAndWomenInWomensClasses) {
    // The generated event gets this name in event.ini.
    EXPECT_EQ(IniFile::Load(ev_ + "/event.ini").GetString("fEventSetup", "eEventName", ""), "Generated Cup");
    Database db = ConnectResultsDatabase(ev_);
    // Every runner in a men's class must have one of these first names, and no woman may.
    const std::set<std::string> men{"Jaan", "Peeter", "Andres", "Toomas", "Mihkel", "Karl",
                                    "Martin", "Oskar", "Rasmus", "Siim", "Juhan", "Marek"};
    Statement s = db.Prepare("SELECT firstname, class, sex FROM Runner");
    int women = 0;
    while (s.Step()) {
        // A class whose name begins with "D" counts as a women's class here, and its runners must
        // have sex F; every other runner must have sex M.
        const bool woman = s.Text(1).rfind("D", 0) == 0;
        EXPECT_EQ(s.Text(2), woman ? "F" : "M");
        EXPECT_EQ(men.count(s.Text(0)) == 0, woman) << s.Text(0) << " in " << s.Text(1);
        women += woman ? 1 : 0;
    }
    // The check above would pass with no women at all, so at least one is required.
    EXPECT_GT(women, 0);
}

TEST(FirstUse, EveryProgramAndCommandAnswersHelp) {
    const std::string cli = test::BinProgram("orvalis-cli");
    // All three forms of top-level help exit 0 and print the same summary.
    for (const std::string& args : {std::string("--help"), std::string("-h"), std::string("help")}) {
        const auto r = RunCommand(cli + " " + args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_NE(r.output.find("write a start, result, split or total list"), std::string::npos) << r.output;
    }
    // Each command answers both help flags with its own usage line.
    for (const char* command : {"new", "generate", "report", "calc-places", "serve"}) {
        for (const char* flag : {"--help", "-h"}) {
            const auto r = RunCommand(cli + " " + command + " " + flag);
            EXPECT_EQ(r.status, 0) << command << " " << flag << ": " << r.output;
            EXPECT_NE(r.output.find(std::string("usage: orvalis-cli ") + command), std::string::npos) << r.output;
        }
    }
    // The report help states the race that is used when --race is not given.
    EXPECT_NE(RunCommand(cli + " report --help").output.find("--race R (default 1)"), std::string::npos);
    // The main program prints its usage without opening a window (no display needed).
    const auto gui = RunCommand("env -u DISPLAY QT_QPA_PLATFORM= " + test::BinProgram("orvalis") + " --help");
    // DISPLAY is removed and QT_QPA_PLATFORM is set to empty, so no display is available; exit 0
    // shows help is printed before any window is needed.
    EXPECT_EQ(gui.status, 0) << gui.output;
    EXPECT_NE(gui.output.find("usage: orvalis [EVENT_DIR]"), std::string::npos) << gui.output;
    // So do the station's and the speaker's windows, and the speaker board's command.
    const std::pair<std::string, const char*> others[] = {
        {"env -u DISPLAY QT_QPA_PLATFORM= " + test::BinProgram("tessil") + " --help", "usage: tessil [--settings-dir DIR]"},
        {"env -u DISPLAY QT_QPA_PLATFORM= " + test::BinProgram("vocamo") + " --help", "usage: vocamo [--program-dir DIR]"},
        {test::BinProgram("vocamo-cli") + " board --help", "usage: vocamo-cli board --server HOST:PORT --class NAME"},
    };
    // Each program must exit 0 and print its usage line.
    for (const auto& [command, usage] : others) {
        const auto r = RunCommand(command);
        EXPECT_EQ(r.status, 0) << command << ": " << r.output;
        EXPECT_NE(r.output.find(usage), std::string::npos) << command << ": " << r.output;
    }
}

TEST(FirstUse, FailedCommandsLeaveNoFoldersBehind) {
    test::TempDir dir;
    // A mistyped program directory: refused before the event folder is made.
    auto r = RunCommand(Cli("new " + dir.File("ev") + " --program-dir " + dir.File("missing/pd")));
    // The missing program directory is refused with status 1, and neither it, its parent
    // "missing", nor the event folder is created.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("does not exist"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir.File("missing")));
    EXPECT_FALSE(fs::exists(dir.File("ev")));
    // A damaged database: no "event.ini" claims the folder afterwards.
    fs::create_directories(dir.File("bad"));
    // 200 'x' bytes are not a database, so "new" fails with status 1 and must not write event.ini.
    std::ofstream(dir.File("bad/results.abs")) << std::string(200, 'x');
    r = RunCommand(Cli("new " + dir.File("bad") + " --program-dir " + dir.File("prog")));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_FALSE(fs::exists(dir.File("bad/event.ini")));
    // serve takes --program-dir like the other commands (and still refuses a folder without an event).
    r = RunCommand(Cli("serve " + dir.File("none") + " --port 0 --program-dir " + dir.File("prog")));
    // serve accepts --program-dir, and a folder with no database is refused with status 1.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no event database"), std::string::npos) << r.output;
    // The preparation commands on a mistyped event folder: an error, no new empty event.
    std::ofstream(dir.File("chips.txt")) << "9001\n";
    // A valid one-line CSV, so the commands below can fail only because the event folder is
    // missing.
    std::ofstream(dir.File("entries.csv")) << "S1;Mari;Tamm;F;W21;EST;OK Ilves;8123456;3\n";
    // Each preparation command on a folder that does not exist exits 1, says "no event database"
    // and does not create the folder.
    for (const std::string& command :
         {"import " + dir.File("typo") + " " + dir.File("entries.csv") + " --type csv", "numbers " + dir.File("typo") + " --first 1",
          "chips " + dir.File("typo") + " " + dir.File("chips.txt"), "vacants " + dir.File("typo") + " --class W21 --count 1"}) {
        r = RunCommand(Cli(command + " --program-dir " + dir.File("prog")));
        EXPECT_EQ(r.status, 1) << command << ": " << r.output;
        EXPECT_NE(r.output.find("no event database"), std::string::npos) << command << ": " << r.output;
        EXPECT_FALSE(fs::exists(dir.File("typo"))) << command;
    }
}

TEST(FirstUse, ResultPercentWithoutResultsWarns) {
    test::TempDir dir;
    const auto r = RunCommand(Cli("generate " + dir.File("ev") + " --runners 3 --result-percent 50 --program-dir " +
                                  dir.File("prog")));
    // The command still succeeds; the option is ignored with a warning.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("warning: --result-percent has no effect without --results"), std::string::npos);
}

}  // namespace
}  // namespace orv
