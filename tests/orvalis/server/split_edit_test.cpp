// Split entries edited by hand: the entry number of a split column, inserting at an entry,
// refusing to lose entry 110, and the runner report text.
#include "orvalis/server/split_edit.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Entries 1 to 5 hold nr 31 to 35 and times 1000 to 5000, all with status 1; the rest stay empty
// with nr 0.
ResultRow FiveSplits() {
    ResultRow r;
    for (int n = 1; n <= 5; ++n) r.splits[n] = SplitEntry{30 + n, 1000 * n, 1};
    return r;
}

TEST(SplitEdit, EntryNumberOfAColumn) {
    // The column prefix matches regardless of case; the number must lie from 1 to 110, and a
    // missing number, a missing suffix or stray characters give 0.
    const std::pair<const char*, int> cases[] = {
        {"c_7_time", 7}, {"C_12_nr", 12}, {"c_110_status", 110}, {"c_111_nr", 0},
        {"c__nr", 0},    {"c_7", 0},       {"time", 0},          {"c_1x_nr", 0},
    };
    for (const auto& [column, n] : cases) EXPECT_EQ(SplitIndexOfColumn(column), n) << column;
}

TEST(SplitEdit, AddingAtThreeMovesTheRestUp) {
    ResultRow r = FiveSplits();
    // Inserting at 3 shifts entries 3 to 5 up to 4 to 6: the old entry 3 (nr 33, time 3000)
    // becomes entry 4, and entry 3 holds nr 0 with status 2.
    AddSplit(r, 3, 0, 0, 2);
    EXPECT_EQ(r.splits[2].nr, 32);
    EXPECT_EQ(r.splits[3].nr, 0);
    EXPECT_EQ(r.splits[3].status, 2);
    for (int n = 4; n <= 6; ++n) {
        EXPECT_EQ(r.splits[n].nr, 30 + n - 1);
        EXPECT_EQ(r.splits[n].time, 1000 * (n - 1));
    }
    EXPECT_EQ(r.splits[7].nr, 0);
}

TEST(SplitEdit, AddingRefusesToLoseTheLastEntry) {
    ResultRow r = FiveSplits();
    r.splits[110] = SplitEntry{99, 5000, 1};
    const ResultRow before = r;
    // With entry 110 filled, a shift would push it past the end, so AddSplit throws and leaves
    // every entry as it was.
    EXPECT_THROW(AddSplit(r, 3, 45, 100, 2), SplitEditError);
    for (int n = 1; n <= 110; ++n) EXPECT_EQ(r.splits[n].nr, before.splits[n].nr);
}

TEST(SplitEdit, EditingStoresTheEntryAndChecksItsRanges) {
    ResultRow r = FiveSplits();
    EditSplit(r, 7, 45, 123400, 2);
    EXPECT_EQ(r.splits[7].nr, 45);
    EXPECT_EQ(r.splits[7].time, 123400);
    EXPECT_EQ(r.splits[7].status, 2);
    // Entry 0, nr 1025 and status 5 are each rejected.
    EXPECT_THROW(EditSplit(r, 0, 45, 0, 1), SplitEditError);
    EXPECT_THROW(EditSplit(r, 3, 1025, 0, 1), SplitEditError);
    EXPECT_THROW(EditSplit(r, 3, 45, 0, 5), SplitEditError);
}

TEST(SplitEdit, RunnerReportListsSplitsUpToTheFirstEmptyEntry) {
    RunnerRow runner;
    runner.firstname = "Mari";
    runner.lastname = "Tamm";
    runner.club = "OK Ilves";
    ResultRow r = FiveSplits();
    // An empty nr at entry 3 ends the split list, so entries 4 and 5 are not reported.
    r.splits[3].nr = 0;
    r.runner_id = 12, r.number = 101, r.coursenr = 3, r.class_ = "D21", r.eday = 1;
    r.starttime = 6000, r.finishtime = 366000, r.time = 360000, r.penalty = 0, r.totaltime = 360000, r.status = 0;
    r.place = 2;
    const std::string text = RunnerReport(runner, r);
    // Times are hundredths of a second shown as hours:minutes.seconds,hundredths: 6000 is 60 s,
    // '00:01.00,00', and split time 1000 is 10 s, '00:00.10,00'. Status 0 prints OK.
    EXPECT_EQ(text,
              "NAME      :Mari Tamm\n"
              "CLUB      :OK Ilves\n"
              "ID        :12\n"
              "NR        :101\n"
              "COURSE    :3\n"
              "CLASS     :D21\n"
              "DAY       :1\n"
              "STARTTIME :00:01.00,00\n"
              "FINISTIME :01:01.00,00\n"
              "TIME      :01:00.00,00\n"
              "PENALTY   :00:00.00,00\n"
              "TOTALTIME :01:00.00,00\n"
              "STATUS    :OK\n"
              "PLACE     :2\n"
              " 1 KP:  31 00:00.10,00 1\n"
              " 2 KP:  32 00:00.20,00 1\n");
}

}  // namespace
}  // namespace orv
