// Bib numbers from the numbers list, rental chips from a chips file, vacant places, the
// competitor filter and check lists.
#include <gtest/gtest.h>

#include "orvalis/db/statement.h"
#include "orvalis/prep/bib_numbers.h"
#include "orvalis/prep/check_list.h"
#include "orvalis/prep/rental_chips.h"
#include "orvalis/prep/runner_filter.h"
#include "orvalis/prep/vacants.h"
#include "competitors_fixture.h"

namespace orv {
namespace {

using test::PrepEvent;

// Wraps in-memory lines as a list file, so a test can pass it to an assigner and then read back
// which lines came out marked as used.
ListFile Lines(std::vector<std::string> lines) { return ListFile{std::move(lines), false}; }

// Copies the runner's race 1 result, changes its start time and, when coursenr is not 0, also its
// course, then hands the old and new rows to UpdateResult. The runner must already have a race 1
// result.
void SetStart(PrepEvent& ev, const RunnerRow& r, int64_t start, int coursenr = 0) {
    auto before = ev.Data().FindResult(r.id, 1);
    ResultRow after = *before;
    after.starttime = start;
    if (coursenr) after.coursenr = coursenr;
    ev.Data().UpdateResult(*before, after);
}

// A star marks a used line. So a takes 101, 102 is passed over, b takes 103 and c finds the list
// empty: two are assigned, the empty-list message comes back and every line ends up starred. The
// rising start times 100, 200 and 300 match the order the numbers come out in.
TEST(BibNumbers, UsedLinesAreSkippedAndTheListRunsOut) {
    PrepEvent ev;
    const RunnerRow a = ev.AddRunner("A", "M21"), b = ev.AddRunner("B", "M21"), c = ev.AddRunner("C", "M21");
    SetStart(ev, a, 100);
    SetStart(ev, b, 200);
    SetStart(ev, c, 300);
    ListFile list = Lines({"101", "*102", "103"});
    const auto out = AssignNumbers(ev.Data(), list, NumberOrder::Class, 101, {"M21"}, nullptr);
    EXPECT_EQ(out.assigned, 2);
    EXPECT_EQ(out.error, kNumbersEmptyMessage);
    EXPECT_EQ(ev.Data().ReadRunner(a.id)->number, 101);
    EXPECT_EQ(ev.Data().ReadRunner(b.id)->number, 103);
    EXPECT_EQ(ev.Data().ReadRunner(c.id)->number, 0);
    EXPECT_EQ(ev.Data().FindResult(b.id, 2)->number, 103);  // copied to every race's result
    EXPECT_EQ(list.lines, (std::vector<std::string>{"*101", "*102", "*103"}));
}

// B already holds 55 and keeps it without taking a line, so A and C take 1 and 2. Free lines
// remain, so there is no error, and 3, the blank line and 4 are left as they were.
TEST(BibNumbers, NumberedRunnerKeepsItsNumberAndUsesNoLine) {
    PrepEvent ev;
    ev.AddRunner("A", "M21", 0);
    ev.AddRunner("B", "M21", 55);
    ev.AddRunner("C", "W21", 0);
    ListFile list = Lines({"1", "2", "3", "", "4"});
    const auto out = AssignNumbers(ev.Data(), list, NumberOrder::Name, 1, {}, nullptr);
    EXPECT_EQ(out.assigned, 2);
    EXPECT_EQ(out.error, "");
    std::vector<int> numbers;
    for (const RunnerRow& r : ev.Runners()) numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 55}));
    EXPECT_EQ(list.lines, (std::vector<std::string>{"*1", "*2", "3", "", "4"}));
}

// The first number must be a line that is both on the list and free. 0 and 7 are not listed and
// 102 is starred, so each try returns the empty-list message and the runner stays at 0.
TEST(BibNumbers, FirstNumberMustBeAFreeLine) {
    PrepEvent ev;
    ev.AddRunner("A", "M21");
    for (int first : {0, 7, 102}) {
        SCOPED_TRACE(first);
        ListFile list = Lines({"101", "*102"});
        EXPECT_EQ(AssignNumbers(ev.Data(), list, NumberOrder::Group, first, {}, nullptr).error, kNumbersEmptyMessage);
        EXPECT_EQ(ev.Runners()[0].number, 0);
    }
}

TEST(BibNumbers, CourseOrderAsksOncePerCourse) {
    PrepEvent ev;
    const RunnerRow a = ev.AddRunner("A", "M21"), b = ev.AddRunner("B", "M21"), c = ev.AddRunner("C", "W21");
    SetStart(ev, a, 100, 2);
    SetStart(ev, b, 50, 2);
    SetStart(ev, c, 10, 1);
    ListFile list = Lines({"1", "2", "3", "10", "11", "12"});
    std::vector<std::string> asked;
    const auto out = AssignNumbers(ev.Data(), list, NumberOrder::Course, 1, {}, [&](const std::string& label) {
        asked.push_back(label);
        return std::optional<int>(asked.size() == 1 ? 1 : 10);
    });
    EXPECT_EQ(out.assigned, 3);
    EXPECT_EQ(asked, (std::vector<std::string>{"Number for Course #=1", "Number for Course #=2"}));
    EXPECT_EQ(ev.Data().ReadRunner(c.id)->number, 1);
    EXPECT_EQ(ev.Data().ReadRunner(b.id)->number, 10);
    EXPECT_EQ(ev.Data().ReadRunner(a.id)->number, 11);
}

// Classes go in the given order, W21 before M21. W21 begins at the first number 3 without a
// question. M21 is answered with nullopt and gets 1, so the next free line is sought from the top
// of the list, not after 3.
TEST(BibNumbers, ClassesInTheirChosenOrder) {
    PrepEvent ev;
    const RunnerRow m = ev.AddRunner("M", "M21"), w = ev.AddRunner("W", "W21");
    ListFile list = MakeNumbersList(1, 5);
    std::vector<std::string> asked;
    AssignNumbers(ev.Data(), list, NumberOrder::Class, 3, {"W21", "M21"}, [&](const std::string& label) {
        asked.push_back(label);
        return std::nullopt;  // continue with the next free line
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"Class=M21"}));
    EXPECT_EQ(ev.Data().ReadRunner(w.id)->number, 3);
    EXPECT_EQ(ev.Data().ReadRunner(m.id)->number, 1);
}

// A leading dot marks a used chip line, and trimmed values are stored. The RENT runner takes 5002
// and is flagged as renting, the runner with no chip takes 5003, and the runner with its own chip
// is left alone. Each line given out gets a dot in front, with its spaces kept.
TEST(RentalChips, DotMarksAndRentRunners) {
    PrepEvent ev;
    const RunnerRow rent = ev.AddRunner("A", "M21", 0, "RENT");
    const RunnerRow none = ev.AddRunner("B", "M21", 0, "");
    const RunnerRow own = ev.AddRunner("C", "M21", 0, "8123456");
    ListFile chips = Lines({".5001", "5002", " 5003 "});
    const auto out = AssignRentalChips(ev.Data(), chips);
    EXPECT_EQ(out.assigned, 2);
    EXPECT_EQ(out.missing, 0);
    EXPECT_EQ(ev.Data().ReadRunner(rent.id)->chipnr, "5002");
    EXPECT_TRUE(ev.Data().ReadRunner(rent.id)->chip_rent);
    EXPECT_EQ(ev.Data().ReadRunner(none.id)->chipnr, "5003");
    EXPECT_EQ(ev.Data().ReadRunner(own.id)->chipnr, "8123456");
    EXPECT_FALSE(ev.Data().ReadRunner(own.id)->chip_rent);
    EXPECT_EQ(chips.lines, (std::vector<std::string>{".5001", ".5002", ". 5003 "}));
    // Lowercase rent also asks for a chip; with every line now dotted, it is counted as missing.
    ev.AddRunner("D", "M21", 0, "rent");
    EXPECT_EQ(ChipsMessage(AssignRentalChips(ev.Data(), chips)), "Assigned:0\nMissing:1");
}

TEST(RentalChips, ChipsOtherRunnersCarryAreSkippedAndCounted) {
    PrepEvent ev;
    ev.AddRunner("Own", "M21", 0, "8000001");
    ev.AddRunner("Zeros", "M21", 0, "0008000002");
    const RunnerRow a = ev.AddRunner("A", "M21", 0, "");
    const RunnerRow b = ev.AddRunner("B", "M21", 0, "RENT");
    const RunnerRow c = ev.AddRunner("C", "M21", 0, "");
    // Carried chips (also written differently), a chip twice in the file, then free ones.
    ListFile chips = Lines({" 8000001", "8000002", "8000003", "8000003", "8000004"});
    // Three lines are skipped: 8000001 is carried despite the leading space, 8000002 matches the
    // chip stored with leading zeros, and the second 8000003 was already given to a. c gets
    // nothing and is the one missing.
    const ChipsOutcome out = AssignRentalChips(ev.Data(), chips);
    EXPECT_EQ(out.assigned, 2);
    EXPECT_EQ(out.missing, 1);
    EXPECT_EQ(out.skipped, 3);
    EXPECT_EQ(ev.Data().ReadRunner(a.id)->chipnr, "8000003");
    EXPECT_EQ(ev.Data().ReadRunner(b.id)->chipnr, "8000004");
    EXPECT_EQ(ev.Data().ReadRunner(c.id)->chipnr, "");
    // Skipped lines stay unmarked: offered again once nobody carries the chip.
    EXPECT_EQ(chips.lines, (std::vector<std::string>{" 8000001", "8000002", ".8000003", "8000003", ".8000004"}));
    // Only this message has the skipped line; the earlier one, where nothing was skipped, has just
    // two lines.
    EXPECT_EQ(ChipsMessage(out), "Assigned:2\nMissing:1\nSkipped (carried by other runners):3");
}

// With .1 already used the runner takes 2, and saving writes the file back with its CRLF line
// ends.
TEST(RentalChips, FileKeepsItsLineEnds) {
    PrepEvent ev;
    ev.AddRunner("A", "M21");
    const std::string path = ev.Write("chips.txt", ".1\r\n2\r\n");
    ListFile chips = LoadListFile(path);
    AssignRentalChips(ev.Data(), chips);
    SaveListFile(path, chips);
    EXPECT_EQ(ev.Read("chips.txt"), ".1\r\n.2\r\n");
}

// Vacants are named 1 to N with the last name Vacant in the given class, and the count added is
// returned; a count of 0 adds none.
TEST(Vacants, NamedOneToN) {
    PrepEvent ev;
    DataSettings s = ev.Data().Settings();
    s.vacantGroup = "x";
    ev.Data().SetSettings(s);
    EXPECT_EQ(AddVacants(ev.Data(), "M21", 3), 3);
    const auto rs = ev.Runners();
    ASSERT_EQ(rs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rs[i].firstname, std::to_string(i + 1));
        EXPECT_EQ(rs[i].lastname, "Vacant");
        EXPECT_EQ(rs[i].class_, "M21");
        EXPECT_EQ(rs[i].group, 0);
    }
    // A vacant gets results like any other entry: two here, matching the race 2 result the first
    // test reads.
    EXPECT_EQ(ev.Data().ReadResults(rs[0].id).size(), 2u);
    EXPECT_EQ(AddVacants(ev.Data(), "W21", 0), 0);
}

// Number fields compare as numbers, so 12a is read as 0 and matches B. Text fields match without
// regard to case, and an empty text matches everyone. The quoted text finds nobody rather than
// widening the match, and an unknown field name throws.
TEST(RunnerFilter, NumberAndTextFields) {
    PrepEvent ev;
    const RunnerRow a = ev.AddRunner("Ann", "M21", 12), b = ev.AddRunner("bob", "W21", 0);
    struct Case {
        const char* field;
        const char* text;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {"number", "12", {a.id}}, {"number", "12a", {b.id}},  // not a number: 0
        {"firstname", "BOB", {b.id}}, {"class", "m21", {a.id}}, {"class", "", {b.id, a.id}},
        {"firstname", "x' OR 1=1 --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.text);
        EXPECT_EQ(FilterRunners(ev.Data(), c.field, c.text), c.ids);
    }
    EXPECT_THROW(FilterRunners(ev.Data(), "nosuch", "1"), std::exception);
}

// A check list line is a title, a bar and a query; the line without a bar is dropped, leaving two.
// A title in stars is printed only for a query that returns rows, and each row's values end in
// semicolons. So 777 held twice gives 777;2;, and None prints nothing.
TEST(CheckList, RowsUnderTitlesAndWritesRefused) {
    PrepEvent ev;
    ev.AddRunner("A", "M21", 0, "777");
    ev.AddRunner("B", "M21", 0, "777");
    const std::string path = ev.Write("c.ovchk",
                                      "Duplicate chips|SELECT chipnr, COUNT(*) FROM Runner WHERE chipnr<>'' GROUP BY chipnr "
                                      "HAVING COUNT(*)>1\r\nNone|SELECT id FROM Runner WHERE id<0\r\nno bar line\r\n");
    const auto queries = LoadCheckList(path);
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(RunCheckQueries(ev.Data().ResultsDb(), queries),
              (std::vector<std::string>{"*** Duplicate chips ***", "777;2;"}));
    for (const char* sql : {"DELETE FROM Runner", "UPDATE Runner SET number=1", "SELECT 1; DELETE FROM Runner",
                            "ATTACH DATABASE 'x.db' AS x", "PRAGMA writable_schema=1", "DROP TABLE Runner"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(RunCheckQueries(ev.Data().ResultsDb(), {{"T", sql}}), CheckListError);
    }
    EXPECT_EQ(ev.Runners().size(), 2u);
    EXPECT_THROW(RunCheckQueries(ev.Data().ResultsDb(), {{"Bad", "SELECT nosuch FROM Runner"}}), CheckListError);
    EXPECT_THROW(LoadCheckList(ev.Dir() + "/none.ovchk"), CheckListError);
}

TEST(CheckList, ShippedListRuns) {
    const char* src = std::getenv("ORV_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    PrepEvent ev;
    const auto queries = LoadCheckList(std::string(src) + "/share/common/checklist.ovchk");
    EXPECT_GE(queries.size(), 3u);
    ev.AddRunner("A", "NOCLASS", 0, "1");
    ev.AddRunner("B", "", 0, "1");
    const auto lines = RunCheckQueries(ev.Data().ResultsDb(), queries);
    EXPECT_FALSE(lines.empty());
}

}  // namespace
}  // namespace orv
