// Punch analysis: the pair counting as a table of cases, the exact Estonian line, and the
// reading of runners from the event with its limits.
#include <gtest/gtest.h>

#include "event_fixture.h"
#include "orvalis/db/statement.h"
#include "orvalis/export/punch_analysis.h"

namespace orv {
namespace {

// A runner with times of day: base + offsets[i] seconds at control i+1, -1 for none.
AnalysisRunner Runner(const std::string& name, std::initializer_list<int> seconds) {
    // times[0] is -1 so that control i sits at index i. Each offset is scaled by 100 onto a base
    // of 3600000, and a negative offset stays -1.
    AnalysisRunner r;
    r.name = name;
    r.times.push_back(-1);
    for (int s : seconds) r.times.push_back(s < 0 ? -1 : 3600000 + s * 100);
    return r;
}

// The fixed runner is compared with one other runner per case over ten controls. By default a pair
// is reported when more than half of the controls were punched close together, as the six- and
// five-of-ten cases show.
TEST(PunchAnalysis, PairTable) {
    const AnalysisRunner a = Runner("Ann One", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000});
    struct Case {
        const char* name;
        AnalysisRunner b;
        AnalysisSettings settings;
        // Lines expected from ComparePairs, empty when the pair must not be reported.
        std::vector<std::string> lines;
    } cases[] = {
        {"six_of_ten_together",
         Runner("Bob Two", {100, 200, 300, 400, 500, 600, 900, 999, 1111, 1222}),
         {},
         {"H21 Ann One m\xC3\xA4rkis koos Bob Two\xC2\xB4ga j\xC3\xA4rgmistes KPdes: (1KP 0sek) (2KP 0sek) (3KP 0sek) "
          "(4KP 0sek) (5KP 0sek) (6KP 0sek)  KPd (6) 60 % rajast.",
          "H21 Bob Two m\xC3\xA4rkis koos Ann One\xC2\xB4ga j\xC3\xA4rgmistes KPdes: (1KP 0sek) (2KP 0sek) (3KP 0sek) "
          "(4KP 0sek) (5KP 0sek) (6KP 0sek)  KPd (6) 60 % rajast."}},
        {"five_of_ten_is_not_more_than_half",
         Runner("Bob Two", {100, 200, 300, 400, 500, 900, 999, 1111, 1222, 1333}),
         {},
         {}},
        {"within_the_difference_with_sign",
         Runner("Bob Two", {95, 210, 290, 410, 505, 590, 1, 2, 3, 4}),
         {},
         {"H21 Ann One m\xC3\xA4rkis koos Bob Two\xC2\xB4ga j\xC3\xA4rgmistes KPdes: (1KP 5sek) (2KP -10sek) (3KP 10sek) "
          "(4KP -10sek) (5KP -5sek) (6KP 10sek)  KPd (6) 60 % rajast.",
          "H21 Bob Two m\xC3\xA4rkis koos Ann One\xC2\xB4ga j\xC3\xA4rgmistes KPdes: (1KP -5sek) (2KP 10sek) (3KP -10sek) "
          "(4KP 10sek) (5KP 5sek) (6KP -10sek)  KPd (6) 60 % rajast."}},
        {"one_second_too_far",
         Runner("Bob Two", {89, 211, 300, 400, 500, 1, 2, 3, 4, 5}),
         {},
         {}},
        {"ordered_only_later_runner_reported",  // Ann is 5 s later than Bob everywhere
         Runner("Bob Two", {95, 195, 295, 395, 495, 595, 695, 795, 895, 995}),
         {false, 10, 50, false},
         {"H21 Ann One m\xC3\xA4rkis koos Bob Two\xC2\xB4ga j\xC3\xA4rgmistes KPdes: (1KP 5sek) (2KP 5sek) (3KP 5sek) "
          "(4KP 5sek) (5KP 5sek) (6KP 5sek) (7KP 5sek) (8KP 5sek) (9KP 5sek) (10KP 5sek)  KPd (10) 100 % rajast."}},
        {"missing_times_do_not_count",
         Runner("Bob Two", {100, 200, 300, 400, 500, -1, -1, -1, -1, -1}),
         {},
         {}},
        {"percent_zero_needs_one",
         Runner("Bob Two", {100, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         {false, 10, 0, true},
         {"H21 Ann One m\xC3\xA4rkis koos Bob Two\xC2\xB4ga j\xC3\xA4rgmistes KPdes: (1KP 0sek)  KPd (1) 10 % rajast.",
          "H21 Bob Two m\xC3\xA4rkis koos Ann One\xC2\xB4ga j\xC3\xA4rgmistes KPdes: (1KP 0sek)  KPd (1) 10 % rajast."}},
    };
    // Seconds in a line are the named runner's time minus the partner's, so the two lines of a
    // pair carry opposite signs: 100 against 95 gives 5 in one line and -5 in the other.
    for (const Case& c : cases) EXPECT_EQ(ComparePairs("H21", {a, c.b}, 10, c.settings), c.lines) << c.name;
    // With zero controls no line comes out, even for two identical runners.
    EXPECT_TRUE(ComparePairs("H21", {a, a}, 0, {}).empty());  // no course: no lines
}

class AnalysisEventTest : public ::testing::Test {
protected:
    // H21 on course "Long" (31, 32, 33): three runners with the same splits.
    void SetUp() override {
        // All three runners share course Long. Bob is 5 s later at 32, and Cid has status 3, so
        // only the first two form a pair.
        a_ = fx_.AddRunner("Ann", "One", "H21", "A", 1);
        b_ = fx_.AddRunner("Bob", "Two", "H21", "B", 2);
        c_ = fx_.AddRunner("Cid", "Three", "H21", "C", 3);
        fx_.SetResult(a_, 1, 0, 60000, 0, {{31, 100, 1}, {32, 200, 1}, {33, 300, 1}});
        fx_.SetResult(b_, 1, 0, 60000, 0, {{31, 100, 1}, {32, 205, 1}, {33, 300, 1}});
        fx_.SetResult(c_, 1, 0, 60000, 3, {{31, 100, 1}, {32, 200, 1}, {33, 300, 1}});  // did not finish
    }
    test::ListEventFixture fx_;
    int a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(AnalysisEventTest, RunnersWithAValidResultAreCompared) {
    std::vector<std::string> seen;
    // The callback receives each requested class in order, D21 included though it has no runner on
    // this course. Ann minus Bob at 32 gives -5 s.
    const auto lines = AnalysePunches(fx_.Data().ResultsDb(), {"H21", "D21"}, 1, {},
                                      [&](const std::string& k) { seen.push_back(k); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "H21 Ann One m\xC3\xA4rkis koos Bob Two\xC2\xB4ga j\xC3\xA4rgmistes KPdes: (1KP 0sek) (2KP -5sek) "
                        "(3KP 0sek)  KPd (3) 100 % rajast.");
    EXPECT_EQ(seen, (std::vector<std::string>{"H21", "D21"}));
    AnalysisSettings byCourse;
    byCourse.byCourse = true;
    // Grouping by course gives the same two lines here.
    EXPECT_EQ(AnalysePunches(fx_.Data().ResultsDb(), {"H21"}, 1, byCourse).size(), 2u);
}

TEST_F(AnalysisEventTest, Limits) {
    // 66 controls on course 1 exceed the limit and raise AnalysisError; setting 3 again restores
    // the course for the next part.
    fx_.Data().ResultsDb().Exec("UPDATE Course SET kp=66 WHERE coursenr=1");
    EXPECT_THROW(AnalysePunches(fx_.Data().ResultsDb(), {"H21"}, 1, {}), AnalysisError);
    fx_.Data().ResultsDb().Exec("UPDATE Course SET kp=3 WHERE coursenr=1");
    // 401 comparable runners in one class.
    Database& db = fx_.Data().ResultsDb();
    // The 802 inserts run inside one transaction.
    db.Exec("BEGIN");
    Statement r = db.Prepare("INSERT INTO Runner (firstname, lastname, class, number) VALUES ('X', 'Y', 'D21', ?1)");
    Statement res = db.Prepare(
        "INSERT INTO Result (runner_id, eday, class, coursenr, totaltime, status) VALUES (?1, 1, 'D21', 2, 50000, 0)");
    for (int i = 0; i < 401; ++i) {
        r.Reset(true);
        r.Bind(1, 1000 + i);
        r.Run();
        res.Reset(true);
        // LastInsertId is read right after the runner insert, before the result insert changes it,
        // so each result points at its runner.
        res.Bind(1, static_cast<int>(db.LastInsertId()));
        res.Run();
    }
    db.Exec("COMMIT");
    try {
        AnalysePunches(db, {"D21"}, 1, {});
        FAIL() << "no error";
    } catch (const AnalysisError& e) {
        // 401 valid D21 results exceed the 400-runner limit, and the message names the class.
        EXPECT_STREQ(e.what(), "More than 400 runners to compare in class D21");
    }
}

}  // namespace
}  // namespace orv
