// Preparing an event from the command line alone, as the README's first steps do: race texts
// and zero time, classes created by the entry import (and by hand), courses assigned to them,
// first starts planned, start lists drawn, rental chips, one runner corrected at the desk; and
// the refusals that keep the event sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/ini_file.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "../../support/run_command.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

using RunResult = test::CommandResult;

// Falls back to "." when ORV_SOURCE_DIR is unset, so the path is then relative to the working
// directory.
std::string Iof(const std::string& name) {
    const char* src = std::getenv("ORV_SOURCE_DIR");
    return std::string(src ? src : ".") + "/../shared/iof/" + name;
}

// An IOF XML 3.0 entry list of the runners given as "Given Family;Class;Card" (card may be
// empty: a rental chip is wanted).
std::string EntryList(const std::vector<std::string>& runners) {
    // The head is followed by one PersonEntry per runner and then the closing tag.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<EntryList xmlns=\"http://www.orienteering.org/datastandard/3.0\" iofVersion=\"3.0\">\n"
        "  <Event><Name>Spring Cup</Name></Event>\n";
    int id = 0;
    for (const std::string& r : runners) {
        // Each entry needs two semicolons and a blank in its name. For "Eva Mets;Women Open;" this
        // gives the name "Eva Mets", the class "Women Open" and an empty card, so no ControlCard
        // element is written. The given name "Eva" is the text before the first blank.
        const size_t a = r.find(';'), b = r.find(';', a + 1);
        const std::string name = r.substr(0, a), cls = r.substr(a + 1, b - a - 1), card = r.substr(b + 1);
        const size_t blank = name.find(' ');
        // Ids count from 1 in list order, and id % 3 makes the clubs cycle through Club 1, Club 2,
        // Club 0.
        ++id;
        xml += "  <PersonEntry><Person><Id>" + std::to_string(id) + "</Id><Name><Family>" + name.substr(blank + 1) +
               "</Family><Given>" + name.substr(0, blank) + "</Given></Name></Person>\n" +
               "    <Organisation><Name>Club " + std::to_string(id % 3) + "</Name></Organisation>\n" +
               (card.empty() ? "" : "    <ControlCard>" + card + "</ControlCard>\n") + "    <Class><Name>" + cls +
               "</Name></Class>\n  </PersonEntry>\n";
    }
    return xml + "</EntryList>\n";
}

class EventSetupCli : public ::testing::Test {
protected:
    // Every command gets the program folder. Standard input comes from /dev/null, so a command
    // that reads it meets end of file at once instead of waiting.
    RunResult Cli(const std::string& args) { return test::RunCli(args + " --program-dir " + dir_.File("prog") + " </dev/null"); }
    // Returns the first column of each row as text, one row per line; with no rows it returns "".
    std::string Query(const std::string& sql) {
        Database db = ConnectResultsDatabase(ev_);
        Statement s = db.Prepare(sql);
        std::string out;
        while (s.Step()) out += s.Text(0) + "\n";
        return out;
    }
    // The first line of the answer.
    std::string One(const std::string& sql) {
        // With no rows, all is empty and find gives npos, so substr returns "".
        const std::string all = Query(sql);
        return all.substr(0, all.find('\n'));
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_.File(name), std::ios::binary) << text; }

    test::TempDir dir_;
    // dir_ is declared before ev_, so the temporary folder exists when ev_ is initialised from it.
    std::string ev_ = dir_.File("ev");
};

TEST_F(EventSetupCli, AnEventIsPreparedWithoutTheWindow) {
    ASSERT_EQ(Cli("new " + ev_).status, 0);
    // Race options go to the Event row for race 1, except --organiser, which is checked in
    // event.ini below.
    RunResult r = Cli("event " + ev_ + " --race 1 --name \"Spring Cup\" --date 2026-05-09 --zero-time 10:00:00 "
                      "--place Forest --event-name \"Spring Cup 2026\" --organiser \"OK Ilves\"");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Query("SELECT name || '|' || edate || '|' || etime || '|' || place FROM Event WHERE eday=1"),
              "Spring Cup|2026-05-09|10:00:00|Forest\n");
    // The organiser is stored in event.ini under section fEventSetup, key eOrganizer, not in the
    // database.
    EXPECT_EQ(IniFile::Load(ev_ + "/event.ini").GetString("fEventSetup", "eOrganizer"), "OK Ilves");
    // Given no options, "event" prints the settings of each race.
    r = Cli("event " + ev_);
    EXPECT_NE(r.output.find("Race 1: name Spring Cup; date 2026-05-09; zero time 10:00:00; place Forest"),
              std::string::npos)
        << r.output;

    // The import creates the classes it meets, once each, and says so.
    Write("entries.xml", EntryList({"Ann Kask;Women Open;8123401", "Eva Mets;Women Open;", "Ida Saar;Women Open;8123403",
                                    "Bob Tamm;Men Open;8123404", "Jaan Kuusk;Men Open;", "Mart Lepp;Men Open;8123406"}));
    // Six runners in two classes; Eva and Jaan have no card, so they later need rental chips.
    r = Cli("import " + ev_ + " " + dir_.File("entries.xml") + " --type iof3");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("created 2 classes: Women Open, Men Open"), std::string::npos) << r.output;
    // Both the short name and the full name come from the class name in the file. ClassDay gets
    // one row per class for the single race.
    EXPECT_EQ(Query("SELECT shortname || '|' || name FROM Class ORDER BY id"), "Women Open|Women Open\nMen Open|Men Open\n");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM ClassDay"), "2\n");
    // A second file with the same classes (in other letter case) creates none.
    Write("late.xml", EntryList({"Kati Kivi;women open;8123407"}));
    // "women open" is matched to the existing "Women Open". No "created" line is printed, and the
    // runner is stored under the existing spelling.
    r = Cli("import " + ev_ + " " + dir_.File("late.xml") + " --type iof3");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("created"), std::string::npos) << r.output;
    EXPECT_EQ(Query("SELECT class FROM Runner WHERE lastname='Kivi'"), "Women Open\n");

    // --assign-classes gives courses to the classes the course file names. Only the two classes in
    // the event end up with a course_id in ClassDay.
    r = Cli("courses import " + ev_ + " " + Iof("v3/CourseData_Individual_Step2.xml") +
            " --race 1 --format iof3 --assign-classes");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("4 classes got their course"), std::string::npos) << r.output;
    EXPECT_EQ(Query("SELECT COUNT(*) FROM ClassDay WHERE course_id > 0"), "2\n");

    // A class by hand, with its course and start settings.
    const std::string course = One("SELECT MIN(coursenr) FROM Course");
    // Besides adding the class, the command prints a summary line. Its fields are separated by two
    // blanks, and it shows 0 runners for the new class.
    r = Cli("classes add " + ev_ + " --class M60 --name \"Men 60\" --sex M --race 1 --course " + course +
            " --first-start 10:30:00 --interval 120");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("M60  \"Men 60\"  sex M  course " + course + "  first start 10:30:00  interval 120 s  runners 0"),
              std::string::npos)
        << r.output;

    // The start plan is calculated and saved before the draw, which then draws every class for
    // race 1.
    r = Cli("startplan " + ev_ + " --race 1 --calculate --save");
    ASSERT_EQ(r.status, 0) << r.output;
    r = Cli("draw " + ev_ + " --race 1 --all-classes --method individual --first 0:30:00 --interval 60 --seed 3");
    ASSERT_EQ(r.status, 0) << r.output;
    // 6 runners from the first file plus Kivi make 7, and each of them gets a start time; M60 has
    // no runners yet.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Result WHERE starttime >= 0"), "7\n");

    // Three chips but only two runners without a card (Eva and Jaan), so two rows match 80000% and
    // one chip is left unused.
    Write("chips.txt", "8000001\n8000002\n8000003\n");
    r = Cli("chips " + ev_ + " " + dir_.File("chips.txt"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Runner WHERE chipnr LIKE '80000%'"), "2\n");

    // The desk: bib, chip, club and class of one runner, and a status.
    const std::string id = One("SELECT id FROM Runner WHERE lastname='Tamm'");
    // Ten numbers, enough for the seven runners starting at 101.
    Write("ev/numbers.txt", "101\n102\n103\n104\n105\n106\n107\n108\n109\n110\n");
    ASSERT_EQ(Cli("numbers " + ev_ + " --first 101 --all-classes").status, 0);
    // A single command changes bib, chip, club and class. The runner is found by database id
    // because bibs change here.
    r = Cli("runner change " + ev_ + " --id " + id + " --bib 150 --chip 8123499 --club \"OK Ilves\" --class M60");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("bib 150; chip 8123499; class M60; club OK Ilves"), std::string::npos) << r.output;
    // The class moved the result row with it, and the bib went along.
    EXPECT_EQ(Query("SELECT class || '|' || number || '|' || coursenr FROM Result WHERE runner_id=" + id),
              "M60|150|" + course + "\n");
    // The runner is now found by the new bib 150, and DNS is expected to be stored as status 7.
    r = Cli("runner change " + ev_ + " --number 150 --status DNS");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Query("SELECT status FROM Result WHERE runner_id=" + id), "7\n");
    // The status change must leave 1timelog.txt in the event folder.
    EXPECT_TRUE(std::filesystem::exists(ev_ + "/1timelog.txt"));
    r = Cli("runner show " + ev_ + " --number 150");
    EXPECT_NE(r.output.find("race 1: start "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("status DNS"), std::string::npos) << r.output;
}

// The classes named by courses but missing in the event: the messages say what to do.
TEST_F(EventSetupCli, MissingClassesSayWhatToDo) {
    // The event has no classes, yet the course import still exits 0. Its output lists the classes
    // the courses name and shows the "classes add" command to create them.
    ASSERT_EQ(Cli("new " + ev_).status, 0);
    RunResult r = Cli("courses import " + ev_ + " " + Iof("v3/CourseData_Individual_Step2.xml") +
                      " --race 1 --format iof3 --assign-classes");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("No classes in class list :Men Open;Women Open;"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("orvalis-cli classes add " + ev_ + " --class NAME"), std::string::npos) << r.output;
    // Assigning a course to a class the race lacks exits 1 and points to importing entries first.
    r = Cli("courses assign " + ev_ + " --race 1 --course " + One("SELECT MIN(coursenr) FROM Course") +
            " --classes M21");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("no class M21 in race 1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("import the entries first"), std::string::npos) << r.output;
}

// What the commands refuse, and that a refusal changes nothing.
TEST_F(EventSetupCli, RefusalsChangeNothing) {
    // Two races, so each runner gets two Result rows and each class two ClassDay rows.
    ASSERT_EQ(Cli("new " + ev_ + " --races 2").status, 0);
    // W21 gets Ann alone and M21 gets Bob and Cid; Cid has no card.
    Write("entries.xml", EntryList({"Ann Kask;W21;8123401", "Bob Tamm;M21;8123402", "Cid Saar;M21;"}));
    ASSERT_EQ(Cli("import " + ev_ + " " + dir_.File("entries.xml") + " --type iof3").status, 0);
    Write("ev/numbers.txt", "1\n2\n3\n4\n5\n");
    ASSERT_EQ(Cli("numbers " + ev_ + " --first 1 --all-classes").status, 0);
    // A snapshot of class, runner and event fields. It is compared after all refusals to show that
    // none of them wrote anything.
    const std::string before = Query("SELECT group_concat(shortname || sex, ',') FROM Class") +
                               Query("SELECT group_concat(chipnr || class || number || club, ',') FROM Runner") +
                               Query("SELECT group_concat(name || etime, ',') FROM Event");
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    // Status 1 marks a request the event data rules out; status 2 marks missing or malformed
    // options. Examples: "VeryLongCode1" has 13 characters against a limit of 10, the event has
    // only two races so race 3 is refused, and 2026-02-30 is no calendar date.
    const Case cases[] = {
        {"classes add " + ev_ + " --class M21", 1, "already has a class M21"},
        {"classes add " + ev_ + " --class VeryLongCode1", 1, "longer than 10 characters"},
        {"classes add " + ev_ + " --class M35 --sex X", 1, "M, F or -"},
        {"classes add " + ev_ + " --class M35 --race 2 --course 99", 1, "race 2 has no course 99"},
        {"classes change " + ev_ + " --class M21 --code W21", 1, "already has a class W21"},
        {"classes remove " + ev_ + " --class M21", 1, "still has 2 runners"},
        {"classes remove " + ev_ + " --class H99", 1, "has no class H99"},
        {"classes add " + ev_, 2, "needs --class"},
        {"runner change " + ev_ + " --number 1 --class H99", 1, "has no class H99"},
        {"runner change " + ev_ + " --number 1 --chip 8123402", 1, "chip 8123402 is carried by Bob Tamm"},
        {"runner change " + ev_ + " --number 1 --bib 2", 1, "bib 2 is given to"},
        {"runner change " + ev_ + " --number 77 --club X", 1, "no runner with bib 77"},
        {"runner change " + ev_ + " --number 1", 2, "needs --chip"},
        {"event " + ev_ + " --race 1 --zero-time 25:00:00", 2, "--zero-time takes a clock time"},
        {"event " + ev_ + " --race 3 --name X", 2, "--race"},
        {"event " + ev_ + " --race 1 --date 2026-02-30", 2, "--date takes a date"},
    };
    for (const Case& c : cases) {
        const RunResult r = Cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << ": " << r.output;
    }
    // The same three queries must give exactly the snapshot taken before the refusals.
    EXPECT_EQ(Query("SELECT group_concat(shortname || sex, ',') FROM Class") +
                  Query("SELECT group_concat(chipnr || class || number || club, ',') FROM Runner") +
                  Query("SELECT group_concat(name || etime, ',') FROM Event"),
              before);
    // A class renamed takes its runners and their results along; a class emptied can go.
    RunResult r = Cli("classes change " + ev_ + " --class M21 --code H21 --name \"Men 21\"");
    // The rename must also rewrite the class stored in Runner and Result rows, not only in Class.
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Query("SELECT DISTINCT class FROM Runner WHERE lastname IN ('Tamm','Saar')"), "H21\n");
    // 2 M21 runners times 2 races give 4 Result rows moved to H21.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Result WHERE class='H21'"), "4\n");
    // Moving the runner with bib 1 into H21 lets W21 be removed, which the refusal table showed is
    // denied while a class has runners.
    ASSERT_EQ(Cli("runner change " + ev_ + " --number 1 --class H21").status, 0);
    r = Cli("classes remove " + ev_ + " --class W21");
    ASSERT_EQ(r.status, 0) << r.output;
    // Before, 2 classes times 2 races gave 4 ClassDay rows; with W21 gone, 1 class times 2 races
    // leaves 2.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM ClassDay"), "2\n");
}

}  // namespace
}  // namespace orv
