// orvalis-cli as a program: new creates an event that passes the schema check, generate
// fills it repeatably, errors give a message and a non-zero status.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/clock.h"
#include "common/ini_file.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "../../support/run_command.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

using RunResult = test::CommandResult;

// Runs orvalis-cli with the given argument text and returns its exit status and output.
RunResult Cli(const std::string& args) { return test::RunCli(args); }

// Reads the first column of the first row only, which suits one-value queries such as COUNT(*).
int Count(Database& db, const std::string& sql) {
    Statement s = db.Prepare(sql);
    s.Step();
    return s.Int(0);
}

TEST(OrvalisCli, NewCreatesAnEventThatPassesTheSchemaCheck) {
    test::TempDir dir;
    const std::string ev = dir.File("cup"), prog = dir.File("prog");
    RunResult r = Cli("new " + ev + " --races 3 --program-dir " + prog);
    ASSERT_EQ(r.status, 0) << r.output;
    // Three races show up as Days = 3 in event.ini.
    EXPECT_EQ(IniFile::Load(ev + "/event.ini").GetInt("EventSetup", "Days"), 3);
    EXPECT_TRUE(std::filesystem::exists(prog + "/runners.abs"));
    // The file opens with the structure check and holds the race rows; nothing is added.
    Database db = OpenResultsDatabase(ev, 9);
    // There is one Event row per race, so --races 3 gives three.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Event"), 3);
    EnsureTables(db, ResultsDbTables());
    // Running new again without --races succeeds, but asking for a different race count fails with
    // status 1 and a message naming the existing count.
    r = Cli("new " + ev + " --program-dir " + prog);
    EXPECT_EQ(r.status, 0) << r.output;
    r = Cli("new " + ev + " --races 2 --program-dir " + prog);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("already has 3 races"), std::string::npos) << r.output;
}

TEST(OrvalisCli, NewOnADamagedFileFails) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("bad"));
    { std::FILE* f = std::fopen(dir.File("bad/results.abs").c_str(), "wb"); std::fputs(std::string(200, 'x').c_str(), f); std::fclose(f); }
    RunResult r = Cli("new " + dir.File("bad") + " --races 1 --program-dir " + dir.File("prog"));
    // new refuses this file instead of overwriting it, and reports it with status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Database corrupted or structure is old"), std::string::npos) << r.output;
}

TEST(OrvalisCli, GenerateIsRepeatableForASeed) {
    test::TempDir dir;
    // Joins all runner fields, and the times, status and course of every result, into one string,
    // so two events can be compared with a single equality.
    auto dump = [&](const std::string& ev) {
        Database db = ConnectResultsDatabase(ev);
        Statement s = db.Prepare(
            "SELECT group_concat(firstname || lastname || chipnr || class || number, ',') FROM Runner");
        s.Step();
        std::string runners = s.Text(0);
        Statement t = db.Prepare(
            "SELECT group_concat(starttime || ':' || finishtime || ':' || status || ':' || coursenr, ',') FROM Result");
        t.Step();
        return runners + "|" + t.Text(0);
    };
    // Both runs get the same options and seed 42; only the event directory differs.
    const std::string common = " --runners 60 --races 2 --classes 8 --seed 42 --results --program-dir " + dir.File("p");
    ASSERT_EQ(Cli("generate " + dir.File("a") + common).status, 0);
    ASSERT_EQ(Cli("generate " + dir.File("b") + common).status, 0);
    // Equal dumps show that the seed alone fixes the generated runners and results.
    EXPECT_EQ(dump(dir.File("a")), dump(dir.File("b")));

    Database db = ConnectResultsDatabase(dir.File("a"));
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Runner"), 60);
    // 60 runners over 2 races give 120 results, and 8 classes over 2 races give 16 ClassDay rows.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Result"), 120);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Class"), 8);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM ClassDay"), 16);
    // No ClassDay row points at a course number missing from Course.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM ClassDay WHERE course_id NOT IN (SELECT coursenr FROM Course)"), 0);
    // Every result sits on its class's course of its race, and finished runs add up.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Result r JOIN Class c ON c.shortname=r.class JOIN ClassDay d "
                        "ON d.class_id=c.id AND d.eday=r.eday WHERE d.course_id<>r.coursenr"),
              0);
    EXPECT_GT(Count(db, "SELECT COUNT(*) FROM Result WHERE status=0 AND finishtime>0"), 0);
    // For status 0, totaltime must equal finishtime minus starttime. The next line allows a
    // negative start time only with status 7.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Result WHERE status=0 AND totaltime<>finishtime-starttime"), 0);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Result WHERE starttime<0 AND status<>7"), 0);

    // generate on an event that already holds data fails with status 1 instead of adding more.
    RunResult again = Cli("generate " + dir.File("a") + common);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("already has"), std::string::npos);
}

// Each usage error exits with status 2 and a message naming the problem, while help alone exits
// with 0.
TEST(OrvalisCli, UsageErrors) {
    struct Case {
        const char* args;
        int status;
        const char* text;
    } cases[] = {
        {"", 2, "usage"},
        {"nonsense", 2, "unknown command"},
        {"generate /tmp/x", 2, "--runners"},
        {"generate /tmp/x --runners many", 2, "whole number"},
        {"new", 2, "EVENT_DIR"},
        {"new /tmp/x --races 0", 2, "between"},
        {"new /tmp/x --colour red", 2, "unknown option"},
    };
    for (const Case& c : cases) {
        RunResult r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.output.find(c.text), std::string::npos) << c.args << ": " << r.output;
    }
    EXPECT_EQ(Cli("help").status, 0);
}

// Every command turns away a command line it cannot take (arguments swapped, an unknown action, a
// missing or extra argument, a value it does not know) with its usage and a non-zero status, and
// changes nothing.
TEST(OrvalisCli, BadCommandLinesOfEveryCommandGiveTheUsage) {
    test::TempDir dir;
    const std::string ev = dir.File("ev"), prog = dir.File("prog");
    // A valid event is made first, so each case fails for its own command line and not for a
    // missing event.
    ASSERT_EQ(Cli("new " + ev + " --program-dir " + prog).status, 0);
    // Every case gets this option, so none of them fails merely for lacking it.
    const std::string p = " --program-dir " + prog;
    const std::string cases[] = {
        "new",
        "new " + ev + " " + ev,
        "event",
        "event " + ev + " extra",
        "event " + ev + " --zero-time 25:00:00",
        "classes " + ev + " list",
        "classes /nonexistent list",
        "classes list",
        "classes rename " + ev,
        "classes list " + ev + " extra",
        "classes add " + ev,
        "runner " + ev + " show --number 1",
        "runner show " + ev,
        "runner show " + ev + " --number x",
        "generate " + ev,
        "report " + ev + " results",
        "report bogus " + ev,
        "report results " + ev + " --race x",
        "calc-places",
        "calc-places " + ev + " extra",
        "serve",
        "serve " + ev + " extra",
        "serve " + ev + " --push maybe",
        "courses " + ev + " list",
        "courses bogus " + ev,
        "courses list " + ev + " extra",
        "courses import " + ev,
        "startplan",
        "startplan " + ev + " extra",
        "draw " + ev + " extra --race 1 --method mass",
        "draw " + ev + " --race 1 --method bogus",
        "check-starts",
        "check-starts " + ev + " extra",
        "result",
        "result " + ev + " extra",
        "readouts " + ev + " list",
        "readouts undo " + ev,
        "readouts list " + ev + " extra",
        "autoprint",
        "autoprint " + ev + " extra",
        "import " + ev,
        "import " + ev + " a b",
        "numbers",
        "numbers " + ev + " extra",
        "chips " + ev,
        "vacants",
        "vacants " + ev + " extra",
        "check",
        "check " + ev + " extra",
        "runnersdb bogus x",
        "runnersdb search",
        "runnersdb search a b",
        "export " + ev + " iof " + dir.File("file.xml"),
        "export bogus " + ev + " " + dir.File("file.xml"),
        "analyse",
        "analyse " + ev + " extra",
        "rehearse",
        "rehearse " + ev + " extra",
    };
    for (const std::string& args : cases) {
        // timeout 20 stops a run that waits instead of refusing, so one bad case cannot hang the
        // suite.
        const RunResult r = test::RunCommand("timeout 20 " + test::BinProgram("orvalis-cli") + " " + args + p);
        EXPECT_NE(r.status, 0) << args << ": " << r.output;
        // Any non-zero status is accepted, but the usage line must be in the output.
        EXPECT_NE(r.output.find("usage: orvalis-cli"), std::string::npos) << args << ": " << r.output;
    }
    // The refused export case must not have created its target file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("file.xml")));
}

// The station's and the speaker's command lines alike.
TEST(OrvalisCli, BadCommandLinesOfTheStationAndSpeakerToolsGiveTheUsage) {
    test::TempDir dir;
    const struct {
        const char* program;
        std::string args;
    } cases[] = {
        {"tessil-cli", ""},
        {"tessil-cli", "bogus"},
        {"tessil-cli", "decode"},
        {"tessil-cli", "decode a b"},
        {"tessil-cli", "probe"},
        {"tessil-cli", "probe extra --port /dev/null"},
        {"tessil-cli", "sort a b"},
        {"tessil-cli", "replay"},
        {"tessil-cli", "test-print extra --print pdf:" + dir.File("pdf")},
        {"tessil-cli", "read extra --port /dev/null --server 127.0.0.1:9"},
        {"vocamo-cli", ""},
        {"vocamo-cli", "bogus"},
        {"vocamo-cli", "board"},
        {"vocamo-cli", "board extra --server 127.0.0.1:9 --class H21"},
        {"vocamo-cli", "board --server nohostport --class H21"},
        {"vocamo-cli", "board --server 127.0.0.1:9 --class H21 --language fr"},
    };
    for (const auto& c : cases) {
        // Unlike the cases above, these runs get no --program-dir; each tool sees only its case's
        // arguments.
        const RunResult r = test::RunCommand("timeout 20 " + test::BinProgram(c.program) + " " + c.args);
        EXPECT_NE(r.status, 0) << c.program << " " << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(std::string("usage: ") + c.program), std::string::npos)
            << c.program << " " << c.args << ": " << r.output;
    }
    // The refused test-print case must not have created its pdf target.
    EXPECT_FALSE(std::filesystem::exists(dir.File("pdf")));
}

}  // namespace
}  // namespace orv
