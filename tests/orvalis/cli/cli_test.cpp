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
#include "../db/temp_dir.h"

namespace orv {
namespace {

using RunResult = test::CommandResult;

RunResult Cli(const std::string& args) { return test::RunCli(args); }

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
    EXPECT_EQ(IniFile::Load(ev + "/event.ini").GetInt("EventSetup", "Days"), 3);
    EXPECT_TRUE(std::filesystem::exists(prog + "/runners.abs"));
    // The file opens with the structure check and holds the race rows; nothing is added.
    Database db = OpenResultsDatabase(ev, 9);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Event"), 3);
    EnsureTables(db, ResultsDbTables());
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
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Database corrupted or structure is old"), std::string::npos) << r.output;
}

TEST(OrvalisCli, GenerateIsRepeatableForASeed) {
    test::TempDir dir;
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
    const std::string common = " --runners 60 --races 2 --classes 8 --seed 42 --results --program-dir " + dir.File("p");
    ASSERT_EQ(Cli("generate " + dir.File("a") + common).status, 0);
    ASSERT_EQ(Cli("generate " + dir.File("b") + common).status, 0);
    EXPECT_EQ(dump(dir.File("a")), dump(dir.File("b")));

    Database db = ConnectResultsDatabase(dir.File("a"));
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Runner"), 60);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Result"), 120);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Class"), 8);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM ClassDay"), 16);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM ClassDay WHERE course_id NOT IN (SELECT coursenr FROM Course)"), 0);
    // Every result sits on its class's course of its race, and finished runs add up.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Result r JOIN Class c ON c.shortname=r.class JOIN ClassDay d "
                        "ON d.class_id=c.id AND d.eday=r.eday WHERE d.course_id<>r.coursenr"),
              0);
    EXPECT_GT(Count(db, "SELECT COUNT(*) FROM Result WHERE status=0 AND finishtime>0"), 0);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Result WHERE status=0 AND totaltime<>finishtime-starttime"), 0);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM Result WHERE starttime<0 AND status<>7"), 0);

    RunResult again = Cli("generate " + dir.File("a") + common);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("already has"), std::string::npos);
}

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

}  // namespace
}  // namespace orv
