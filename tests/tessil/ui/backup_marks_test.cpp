// The backup dialog's marks: "&Mark" with and without a number, inverting, and the card field of a line.
#include <gtest/gtest.h>

#include "tessil/ui/backup_marks.h"

namespace orv {
namespace {

TEST(BackupMarks, MarkChecksMatchesAndKeepsOthers) {
    const std::vector<std::string> cards = {"123456", "223456", "500"};
    EXPECT_EQ(MarkEntries(cards, {false, false, true}, "234"), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(MarkEntries(cards, {false, false, false}, "1234"), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(MarkEntries(cards, {true, true, true}, ""), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(MarkEntries(cards, {}, "500"), (std::vector<bool>{false, false, true}));
}

TEST(BackupMarks, InvertFlipsEveryMark) {
    EXPECT_EQ(InvertMarks({true, false, false}), (std::vector<bool>{false, true, true}));
}

TEST(BackupMarks, CardOfALine) {
    EXPECT_EQ(BackupLineCard("  10     123456   123456 5 0 10:00:00 10:00:00 10:30:00   3  31 10:05:00 "), "123456");
    EXPECT_EQ(BackupLineCard("10"), "");
    EXPECT_EQ(BackupLineCard(""), "");
}

}  // namespace
}  // namespace orv
