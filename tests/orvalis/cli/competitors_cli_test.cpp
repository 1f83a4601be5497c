// orvalis-cli preparation commands: import of an IOF entry list and a CSV file into a new
// event, bib numbers, rental chips, vacants, check lists, the runners database, and errors that store
// nothing and exit non-zero.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "../../support/run_command.h"
#include "../../support/temp_dir.h"

namespace orv {
namespace {

using RunResult = test::CommandResult;

// Unlike the other suites, this helper adds no program directory, so each call appends P() itself
// and every command in this file uses the same temporary program folder.
RunResult Cli(const std::string& args) { return test::RunCli(args); }

class CompetitorsCli : public ::testing::Test {
protected:
    test::TempDir dir;
    // ev and prog are built from dir, which works only because dir is declared first and members
    // are initialised in declaration order. Neither folder exists until a "new" command creates
    // it.
    std::string ev = dir.File("ev"), prog = dir.File("prog");
    std::string P() const { return " --program-dir " + prog; }
    // The file is written in binary mode so the "\r\n" line ends reach the importer as written.
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next command runs.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir.File(name), std::ios::binary) << text; }
    // Opens results.abs afresh on each call, so the count reflects what the last command stored,
    // and the connection is closed again when the function returns.
    int Runners() {
        Database db(ev + "/results.abs");
        Statement s = db.Prepare("SELECT COUNT(*) FROM Runner");
        s.Step();
        return s.Int(0);
    }
};

TEST_F(CompetitorsCli, ImportNumbersChipsVacants) {
    ASSERT_EQ(Cli("new " + ev + P()).status, 0);
    const char* src = std::getenv("ORV_SOURCE_DIR");
    RunResult r = Cli("import " + ev + " " + std::string(src) + "/../shared/iof/v3/EntryList1.xml --type iof3" + P());
    ASSERT_EQ(r.status, 0) << r.output;
    // The first line is the number of runners imported; the second names each class the import had
    // to create.
    EXPECT_EQ(r.output, "3\ncreated 2 classes: Men Elite, Open\n");
    // Two lines of nine ';' fields with CRLF ends. Ann's eighth field is RENT and Bob's is empty,
    // so neither brings a chip of their own.
    Write("e.csv", "S1;Ann;Kask;F;M21;EST;Club;RENT;3\r\nS2;Bob;Saar;M;M21;EST;Club;;1\r\n");
    // With --test the command reports the two lines but stores nothing, so the count below stays
    // at the three IOF runners.
    r = Cli("import " + ev + " " + dir.File("e.csv") + " --type csv --test" + P());
    EXPECT_NE(r.output.find("Trial run, nothing stored. 2"), std::string::npos) << r.output;
    EXPECT_EQ(Runners(), 3);
    ASSERT_EQ(Cli("import " + ev + " " + dir.File("e.csv") + " --type csv" + P()).status, 0);
    // 3 runners from the IOF list plus 2 from the CSV file.
    EXPECT_EQ(Runners(), 5);

    // With --first 102, the numbers 102 to 106 in this list are exactly five, one for each of the
    // five runners.
    Write("ev/numbers.txt", "100\n*101\n102\n103\n104\n105\n106\n");
    r = Cli("numbers " + ev + " --first 102 --by group" + P());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "Assigned: 5\n");
    // The first line starts with a dot, like the lines the chips command rewrites for chips it has
    // handed out, so only 9001 and 9002 are there to assign.
    Write("chips.txt", ".1\n9001\n9002\n");
    r = Cli("chips " + ev + " " + dir.File("chips.txt") + P());
    EXPECT_EQ(r.output, "Assigned:2\nMissing:1\n");  // George has his own chip; Edgar, Bob, Ann have none or RENT

    // Both chips taken from the file are stored as rentals.
    Database db(ev + "/results.abs");
    Statement s = db.Prepare("SELECT COUNT(*) FROM Runner WHERE chip_rent=1");
    s.Step();
    EXPECT_EQ(s.Int(0), 2);
}

TEST_F(CompetitorsCli, ErrorsNameTheLineAndStoreNothing) {
    ASSERT_EQ(Cli("new " + ev + P()).status, 0);
    Write("bad.csv", "S1;Ann;Kask;F;M21;EST;Club;1;3\nS2;Bob;Saar;M;M21;EST;Club;2;12a\n");
    RunResult r = Cli("import " + ev + " " + dir.File("bad.csv") + " --type csv" + P());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("line 2: field 9 \"12a\""), std::string::npos) << r.output;
    EXPECT_EQ(Runners(), 0);
    // Bad options exit with status 2, while bad data or a missing file exits with status 1.
    EXPECT_EQ(Cli("import " + ev + " " + dir.File("bad.csv") + " --type nope" + P()).status, 2);
    // This event has no numbers.txt, and the error names that file.
    r = Cli("numbers " + ev + " --first 1 --by name" + P());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("numbers.txt"), std::string::npos) << r.output;
    r = Cli("numbers " + ev + " --first 1 --classes M21 --all-classes" + P());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--classes and --all-classes exclude each other"), std::string::npos) << r.output;
    // A header line of another layout is named, the lines after it are imported.
    Write("header.csv", "Code;First;Last;Sex;Class;Country;Club;Chip;Group;Fee\nS3;Cid;Mets;M;M21;EST;Club;;1\n");
    // The header line has ten fields and is skipped with a warning. The nine-field line after it
    // is imported and creates class M21.
    r = Cli("import " + ev + " " + dir.File("header.csv") + " --type csv" + P());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "1\ncreated 1 class: M21\nWarning: skipped 1 line (not exactly 9 fields): line 1\n");
    EXPECT_EQ(Runners(), 1);
}

TEST_F(CompetitorsCli, CheckListRunsItsQueriesReadOnly) {
    ASSERT_EQ(Cli("new " + ev + P()).status, 0);
    // Both runners carry chip 555, so the "Same chip" query returns two rows.
    Write("e.csv", "S1;Ann;Kask;F;M21;EST;Club;555;3\nS2;Bob;Saar;M;M21;EST;Club;555;1\n");
    ASSERT_EQ(Cli("import " + ev + " " + dir.File("e.csv") + " --type csv" + P()).status, 0);
    // Each line is "title|SQL". The third line is a DELETE, and --only Wipe is expected to fail
    // with status 1.
    Write("list.ovchk", "Same chip|SELECT chipnr, lastname FROM Runner WHERE chipnr='555' ORDER BY lastname\n"
                        "Nobody|SELECT lastname FROM Runner WHERE 0\n"
                        "Wipe|DELETE FROM Runner\n");
    const std::string check = "check " + ev + " --list " + dir.File("list.ovchk") + P();
    const struct {
        std::string only;
        int status;
        std::string output;  // what it starts with
    } cases[] = {
        {"Same chip", 0, "*** Same chip ***\n555;Kask;\n555;Saar;\n"},
        {"Nobody", 0, "No errors\n"},
        {"Nobody,Same chip", 0, "*** Same chip ***\n"},
        {"Elsewhere", 2, "orvalis-cli check: the check list has no query \"Elsewhere\""},
        {"Wipe", 1, "orvalis-cli check: "},
    };
    for (const auto& c : cases) {
        // The --only value is quoted because titles contain blanks; a comma separates several
        // titles.
        const RunResult r = Cli(check + " --only '" + c.only + "'");
        EXPECT_EQ(r.status, c.status) << c.only << ": " << r.output;
        // rfind(x, 0) == 0 holds only when the output begins with x, so each case checks a prefix.
        // Rows print each column followed by ';', as in "555;Kask;".
        EXPECT_EQ(r.output.rfind(c.output, 0), 0u) << c.only << ": " << r.output;
    }
    EXPECT_EQ(Runners(), 2);  // the refused query changed nothing
    // The shipped list of the program directory by default.
    const RunResult r = Cli("check " + ev + P());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("*** Duplicate chips ***"), std::string::npos) << r.output;
}

// The runners database needs no event folder; it lives under the program directory given by P().
TEST_F(CompetitorsCli, RunnersDbImportAndSearch) {
    Write("list.xml",
          "<CompetitorList><Competitor><Person><PersonName><Family>Tamm</Family><Given>Mari</Given></PersonName>"
          "<PersonId>10</PersonId></Person><ClubId>Ilves</ClubId></Competitor></CompetitorList>");
    RunResult r = Cli("runnersdb import " + dir.File("list.xml") + P());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "Import OK: 1 competitors, 1 added, 0 updated, 0 skipped\n");
    // The lowercase "tam" finds "Tamm", so this search matches a name's beginning without regard
    // to letter case.
    EXPECT_EQ(Cli("runnersdb search tam" + P()).output, "10;Mari;Tamm;Ilves;;\n");
    // A search with no matches prints only "End of table".
    EXPECT_EQ(Cli("runnersdb search zz" + P()).output, "End of table\n");
}

}  // namespace
}  // namespace orv
