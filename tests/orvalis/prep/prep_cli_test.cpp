// The preparation commands of orvalis-cli end to end: courses from an IOF XML 3.0 file,
// assigned to classes, first starts planned, start lists drawn (repeatably with a seed),
// shown by the start list report and checked; bad input gives a message and changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "../../support/run_command.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

using RunResult = test::CommandResult;

// Stdin is tied to /dev/null, so a command that asks a question reads no answer; the repeated draw
// below relies on this.
RunResult Cli(const std::string& args) { return test::RunCli(args + " </dev/null"); }

// Without ORV_SOURCE_DIR the path is taken relative to the current directory.
std::string Iof(const std::string& name) {
    const char* src = std::getenv("ORV_SOURCE_DIR");
    return std::string(src ? src : ".") + "/../shared/iof/" + name;
}

class PrepCli : public ::testing::Test {
protected:
    // Each test gets a fresh one-race event with 120 generated runners in 4 classes, and seed 2
    // keeps that data the same on every run. The report header and style sheets are copied into
    // the program directory for the report commands.
    void SetUp() override {
        ev_ = dir_.File("ev");
        prog_ = " --program-dir " + dir_.File("prog");
        ASSERT_EQ(Cli("new " + ev_ + " --races 1" + prog_).status, 0);
        ASSERT_EQ(Cli("generate " + ev_ + " --runners 120 --classes 4 --seed 2" + prog_).status, 0);
        // The report header and style sheets the lists are written with.
        const char* src = std::getenv("ORV_SOURCE_DIR");
        std::filesystem::create_directories(dir_.File("prog/common"));
        for (const char* f : {"style.css", "style_p.css", "report_header.htm"})
            std::filesystem::copy_file(std::string(src ? src : ".") + "/share/common/" + f, dir_.File("prog/common/") + f,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // Opens its own connection on each call and returns the first column of every row, one row per
    // line, so a single value comes back as that value and a newline.
    std::string Query(const std::string& sql) {
        Database db = ConnectResultsDatabase(ev_);
        Statement s = db.Prepare(sql);
        std::string out;
        while (s.Step()) out += s.Text(0) + "\n";
        return out;
    }
    test::TempDir dir_;
    std::string ev_, prog_;
};

TEST_F(PrepCli, ImportAssignPlanDrawReportAndCheck) {
    RunResult r = Cli("courses import " + ev_ + " " + Iof("v3/CourseData_Individual_Step2.xml") +
                      " --race 1 --format iof3" + prog_);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Imported 2 courses"), std::string::npos) << r.output;
    const std::string classes = Query("SELECT shortname FROM Class ORDER BY id");
    const std::string first = classes.substr(0, classes.find('\n'));
    // The first class by id gets course 1002, and the listing line is 1002/A, two spaces, then the
    // class name and a semicolon.
    r = Cli("courses assign " + ev_ + " --race 1 --course 1002 --classes " + first + prog_);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("1002/A  " + first + ";"), std::string::npos) << r.output;

    r = Cli("startplan " + ev_ + " --race 1 --calculate --save" + prog_);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(ev_ + "/1startplan.gif"));

    // Seed 9 makes the draw repeat, so the forced redraw below must give the same runner order.
    const std::string drawArgs = "draw " + ev_ + " --race 1 --classes " + first +
                                 " --method individual --first 0:30:00 --interval 60 --club-apart --seed 9" + prog_;
    r = Cli(drawArgs);
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string order1 = Query("SELECT runner_id FROM Result WHERE class='" + first + "' ORDER BY starttime");
    // A start time of -1 means none, which check-starts reports below.
    EXPECT_NE(Query("SELECT MIN(starttime) FROM Result WHERE class='" + first + "'"), "-1\n");
    // Drawn before: without --yes (and no answer) the class is left alone.
    r = Cli(drawArgs);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Startlist for class already exists, continue?"), std::string::npos) << r.output;
    r = Cli(drawArgs + " --yes");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Query("SELECT runner_id FROM Result WHERE class='" + first + "' ORDER BY starttime"), order1);

    r = Cli("report startlist " + ev_ + " --race 1 --classes " + first + prog_);
    ASSERT_EQ(r.status, 0) << r.output;
    // Any .htm or .html page under the event directory counts. The first two starts, 0:30:00 and
    // 60 seconds later, show as :30.00 and :31.00.
    std::string page;
    for (const auto& f : std::filesystem::recursive_directory_iterator(ev_))
        if (f.path().extension() == ".htm" || f.path().extension() == ".html") {
            std::ifstream in(f.path());
            page += std::string(std::istreambuf_iterator<char>(in), {});
        }
    EXPECT_NE(page.find(":30.00"), std::string::npos);
    EXPECT_NE(page.find(":31.00"), std::string::npos);

    {
        // The braces end this connection's scope before the command line tool opens the database
        // again.
        Database db = ConnectResultsDatabase(ev_);
        // Clearing one start to -1 makes check-starts exit with status 1 and report a missing
        // start time.
        db.Exec("UPDATE Result SET starttime=-1 WHERE id=(SELECT MIN(id) FROM Result)");
    }
    r = Cli("check-starts " + ev_ + " --race 1" + prog_);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("has no start time"), std::string::npos) << r.output;

    const std::string xml = dir_.File("out.xml");
    r = Cli("courses export " + ev_ + " " + xml + " --race 1" + prog_);
    ASSERT_EQ(r.status, 0) << r.output;
    // xmllint checks the exported file against the IOF 3.0 schema with its messages thrown away;
    // status 0 means the file is valid, so xmllint must be installed.
    const std::string lint = "xmllint --noout --schema " + Iof("v3/IOF.xsd") + " " + xml + " 2>/dev/null";
    EXPECT_EQ(std::system(lint.c_str()), 0);
}

// Argument errors exit with 2 and problems found while running exit with 1. Every case must print
// its message, and the course count taken first must not change.
TEST_F(PrepCli, BadInputIsRefusedWithAMessage) {
    const std::string before = Query("SELECT COUNT(*) FROM Course");
    const std::string empty = dir_.File("empty.txt");
    std::ofstream(empty).close();
    struct Case {
        const char* name;
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"empty file", "courses import " + ev_ + " " + empty + " --race 1 --format ocad-text", 1, "no course lines"},
        {"missing file", "courses import " + ev_ + " /nonexistent.xml --race 1 --format iof3", 1, "cannot read"},
        {"unknown format", "courses import " + ev_ + " " + empty + " --race 1 --format csv", 2, "--format must be"},
        {"race out of range", "draw " + ev_ + " --race 5 --all-classes", 2, "--race"},
        {"no class choice", "draw " + ev_ + " --race 1 --method mass", 2, "--classes or --all-classes"},
        {"file method without file", "draw " + ev_ + " --race 1 --all-classes --method file", 2, "needs --file"},
        {"unknown class", "draw " + ev_ + " --race 1 --classes NOPE --method mass", 1, "NOPE: no such class"},
        {"not an event", "check-starts " + dir_.File("none") + " --race 1", 1, "no event database"},
    };
    for (const Case& c : cases) {
        const RunResult r = Cli(c.args + prog_);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    }
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Course"), before);
}

}  // namespace
}  // namespace orv
