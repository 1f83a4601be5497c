// orvalis-cli on a generated one-race event, where the parts of a race day meet: the total
// list's places per class with runners without a result, rental chips that other runners
// already carry, and a hand finish before the runner's last control punch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../../support/file_text.h"
#include "../../support/run_command.h"
#include "../../support/temp_dir.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

// Turns hundredths into HH:MM:SS and drops the fraction. For example, 3723450 is 37234 s, which
// gives 10:20:34. Hours do not wrap at 24.
std::string Clock(int64_t hundredths) {
    const int64_t s = hundredths / 100;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    return buf;
}

// Removes only blanks at both ends; a string of blanks gives "".
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The rows of each class block of a preformatted list written with the columns
// "Pos.,Nr,Result": (place text, number) in page order.
std::map<std::string, std::vector<std::pair<std::string, int>>> ClassBlocks(const std::string& page) {
    // Maps class name to its rows, in the order the rows appear on the page.
    std::map<std::string, std::vector<std::pair<std::string, int>>> out;
    // Each class block opens with this span. The class name is the text up to the next '<'.
    const std::string head = "<span class=\"classheader\">";
    for (size_t at = page.find(head); at != std::string::npos; at = page.find(head, at + 1)) {
        const size_t nameStart = at + head.size();
        const std::string klass = page.substr(nameStart, page.find('<', nameStart) - nameStart);
        // Rows start on the line after the one holding "<pre>" and run until a line that starts
        // with "</pre>".
        size_t line = page.find('\n', page.find("<pre>", at)) + 1;  // the first row
        auto& rows = out[klass];
        while (line < page.size() && page.compare(line, 6, "</pre>") != 0) {
            const size_t end = page.find('\n', line);
            const std::string row = page.substr(line, end - line);
            // Fixed columns: characters 0 to 4 hold the place and 6 to 10 the number. For example,
            // " 12." followed by five blanks and "45" gives place "12." and number 45. stoi throws
            // if that field holds no number.
            rows.emplace_back(Trim(row.substr(0, 5)), std::stoi(row.substr(6, 5)));
            line = end + 1;
        }
    }
    return out;
}

class RaceDayCli : public ::testing::Test {
protected:
    // Copies the three shipped files into prog/common so the reports find their header and sheets.
    // It then generates one race of 90 runners in 4 classes with seed 3, with results for 70
    // percent of them.
    void SetUp() override {
        ev_ = dir_.File("ev");
        prog_ = dir_.File("prog");
        // The program folder with the shipped report header and style sheets.
        const char* src = std::getenv("ORV_SOURCE_DIR");
        ASSERT_NE(src, nullptr);
        std::filesystem::create_directories(prog_ + "/common");
        for (const char* f : {"style.css", "style_p.css", "report_header.htm"})
            std::filesystem::copy_file(std::string(src) + "/share/common/" + f, prog_ + "/common/" + f);
        const test::CommandResult r = Run("generate '" + ev_ +
                                          "' --runners 90 --races 1 --classes 4 --seed 3 --results --result-percent 70");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // The program folder is quoted because the temporary path is used as a single shell word.
    test::CommandResult Run(const std::string& args) {
        return test::RunCli(args + " --program-dir '" + prog_ + "'");
    }
    // Returns the first column of the first row as a 64-bit value, or -999 when there is no row.
    int64_t QueryInt(const std::string& sql) {
        Database db = ConnectResultsDatabase(ev_);
        Statement s = db.Prepare(sql);
        return s.Step() ? s.Int64(0) : -999;
    }
    // Opens its own connection, so the change is in the database before the next command runs.
    void Exec(const std::string& sql) {
        Database db = ConnectResultsDatabase(ev_);
        db.Exec(sql);
    }

    test::TempDir dir_;
    std::string ev_, prog_;
};

TEST_F(RaceDayCli, TotalListPlacesEachClassFromOneAndPutsNoResultLast) {
    // Read once from the database; the report rows are checked against these values by bib.
    std::map<int, int64_t> total;  // number -> stored total of race 1
    {
        Database db = ConnectResultsDatabase(ev_);
        Statement s = db.Prepare("SELECT number, totaltime FROM Result WHERE eday=1");
        while (s.Step()) total[s.Int(0)] = s.Int64(1);
    }
    int noResultStored = 0;
    // A stored total of -1 counts as a runner without a result.
    for (const auto& [number, t] : total) noResultStored += t == -1;
    ASSERT_GT(noResultStored, 3);  // the event has runners without a result to place
    // As asked for, and with "All results" (no-result rows are shown).
    for (const bool all : {false, true}) {
        // The columns Pos., Nr and Result match the fixed offsets ClassBlocks reads.
        const test::CommandResult r = Run("report total '" + ev_ + "' --race 1 --all-classes --columns 'Pos.,Nr,Result'" +
                                          (all ? " --all-results" : ""));
        ASSERT_EQ(r.status, 0) << r.output;
        // The total list for race 1 is written to this file.
        const auto blocks = ClassBlocks(test::FileText(ev_ + "/results/_results2.htm"));
        // One block per generated class.
        ASSERT_EQ(blocks.size(), 4u);
        int rowsShown = 0, withoutResult = 0;
        for (const auto& [klass, rows] : blocks) {
            int kind = 0;           // 0 times, 1 statuses, 2 no result: never goes back
            int64_t previous = -1;  // time of the row before
            std::string place;
            for (size_t i = 0; i < rows.size(); ++i) {
                const auto& [shown, number] = rows[i];
                const int64_t t = total.at(number);
                // Values from 0 to 99999999 are times. A negative value, or one whose
                // hundred-millions digit is 9, is kind 2, and anything else is kind 1. For
                // example, 900000005 / 100000000 = 9 gives kind 2, while 300000000 gives kind 1.
                const int rowKind = t >= 0 && t <= 99999999 ? 0 : t < 0 || t / 100000000 == 9 ? 2 : 1;
                // Kinds may only rise within a class: times first, then statuses, then no-result
                // rows.
                EXPECT_GE(rowKind, kind) << klass << " row " << i << " number " << number << " all " << all;
                kind = rowKind;
                if (rowKind == 0) {
                    EXPECT_GE(t, previous) << klass << " row " << i;
                    // Tied times keep the place already shown, and a new time takes its row
                    // position plus one. For example, times 100, 100, 120 get "1.", "1.", "3.".
                    if (t != previous) place = std::to_string(i + 1) + ".";
                    EXPECT_EQ(shown, place) << klass << " row " << i << " number " << number << " all " << all;
                    previous = t;
                } else {
                    // Rows without a time must show no place.
                    EXPECT_EQ(shown, "") << klass << " row " << i << " number " << number << " total " << t;
                }
                withoutResult += rowKind == 2;
            }
            // Each class is placed from 1, not carried on from the class before.
            EXPECT_EQ(rows.front().first, "1.") << klass;
            rowsShown += static_cast<int>(rows.size());
        }
        // Without --all-results the no-result rows are hidden. With it, every stored no-result row
        // appears once.
        EXPECT_EQ(withoutResult, all ? noResultStored : 0);
        // Without --all-results, the rows shown are all runners minus those with no result.
        EXPECT_EQ(rowsShown, static_cast<int>(total.size()) - (all ? 0 : noResultStored));
    }
}

TEST_F(RaceDayCli, ChipsSkipsChipsOtherRunnersCarry) {
    // Chips that bibs 10 and 11 already carry; they go first in the file so they are offered
    // first.
    const std::string carried1 = std::to_string(QueryInt("SELECT chipnr FROM Runner WHERE number=10"));
    const std::string carried2 = std::to_string(QueryInt("SELECT chipnr FROM Runner WHERE number=11"));
    // Bibs 1, 2 and 3 now need a chip: two have an empty field and one has "rent".
    Exec("UPDATE Runner SET chipnr='' WHERE number IN (1, 3); UPDATE Runner SET chipnr='rent' WHERE number=2");
    const std::string file = dir_.File("chips.txt");
    std::ofstream(file) << carried1 << "\n" << carried2 << "\n8000003\n8000004\n8000005\n8000006\n";
    const test::CommandResult r = Run("chips '" + ev_ + "' '" + file + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    // The two carried chips are skipped, and 8000003 to 8000005 go to the three runners. 8000006
    // is left unused, so no runner is missing a chip.
    EXPECT_EQ(r.output, "Assigned:3\nMissing:0\nSkipped (carried by other runners):2\n");
    for (const char* chip : {"8000003", "8000004", "8000005"})
        EXPECT_EQ(QueryInt(std::string("SELECT COUNT(*) FROM Runner WHERE chipnr='") + chip + "' AND chip_rent"), 1)
            << chip;
    for (const std::string& chip : {carried1, carried2})
        EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM Runner WHERE chipnr='" + chip + "'"), 1) << chip;
    // The file is rewritten so that only assigned chips gain a leading dot; skipped and unused
    // lines stay as they were.
    EXPECT_EQ(test::FileText(file),
              carried1 + "\n" + carried2 + "\n.8000003\n.8000004\n.8000005\n8000006\n");
}

TEST_F(RaceDayCli, HandFinishBeforeTheLastPunchNeedsForce) {
    // An OK runner with punches, the time of day of the last one, and the race's zero time.
    const int number = static_cast<int>(
        QueryInt("SELECT number FROM Result WHERE eday=1 AND status=0 AND c_3_status=1 ORDER BY number LIMIT 1"));
    // QueryInt returns -999 when no runner matches, so this stops the test before a bad number is
    // used.
    ASSERT_GT(number, 0);
    int64_t last = -1;
    // Reads the columns c_1 to c_110. A punch whose status is not 1 gives -1, so last ends as the
    // latest valid punch time in hundredths.
    for (int n = 1; n <= 110; ++n) {
        const std::string c = "c_" + std::to_string(n);
        last = std::max(last, QueryInt("SELECT CASE WHEN " + c + "_status=1 THEN " + c + "_time ELSE -1 END FROM Result "
                                       "WHERE eday=1 AND number=" + std::to_string(number)));
    }
    ASSERT_GT(last, 0);
    // Kept to prove that the refused command below leaves the stored finish alone.
    const int64_t finishBefore = QueryInt("SELECT finishtime FROM Result WHERE eday=1 AND number=" + std::to_string(number));
    const std::string nr = " --race 1 --number " + std::to_string(number);
    // 6000 hundredths are 60 seconds; Clock then drops the fraction.
    const std::string early = Clock(last - 6000);  // a minute before the last punch

    // With --local-time the finish is a time of day. Because it falls before the last punch, the
    // command exits 1, names the punch time and points to --force.
    test::CommandResult r = Run("result '" + ev_ + "'" + nr + " --finish " + early + " --local-time");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("before the last control punch at " + Clock(last)), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--force"), std::string::npos) << r.output;
    EXPECT_EQ(QueryInt("SELECT finishtime FROM Result WHERE eday=1 AND number=" + std::to_string(number)), finishBefore);

    r = Run("result '" + ev_ + "'" + nr + " --finish " + early + " --local-time --force");
    EXPECT_EQ(r.status, 0) << r.output;
    // The race's zero time in hundredths, read from etime "HH:MM:SS"; for example, "10:00:00"
    // gives 3600000.
    const int64_t zero = QueryInt("SELECT (CAST(substr(etime, 1, 2) AS INTEGER) * 3600 + CAST(substr(etime, 4, 2) AS "
                                  "INTEGER) * 60 + CAST(substr(etime, 7, 2) AS INTEGER)) * 100 FROM Event WHERE eday=1");
    // The finish is stored relative to the zero time and in whole seconds. For example, with last
    // = 3723450 the result is 3717450 / 100 * 100 = 3717400, and minus 3600000 gives 117400.
    EXPECT_EQ(QueryInt("SELECT finishtime FROM Result WHERE eday=1 AND number=" + std::to_string(number)),
              (last - 6000) / 100 * 100 - zero);

    // At the last punch itself the finish is taken without --force.
    r = Run("result '" + ev_ + "'" + nr + " --finish " + Clock(last + 99) + " --local-time");
    // Adding 99 hundredths before Clock truncates keeps the given second at or after the punch.
    // For example, 3723450 + 99 gives 10:20:35, which is not before 10:20:34.50, so no --force is
    // needed.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Run("result '" + ev_ + "'" + nr + " --status DQ --force").status, 2);  // --force is for a finish
}

}  // namespace
}  // namespace orv
