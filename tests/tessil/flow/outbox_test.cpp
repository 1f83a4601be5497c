// The outbox journal: what waits survives a reopen in reading order, answered readouts do not, a line cut short by
// a crash is left out, and a write that failed on a full disk leaves no piece for the next line to join.
#include <gtest/gtest.h>

#include <filesystem>

#include "full_disk.h"
#include "text_dir.h"
#include "tessil/flow/outbox.h"

namespace orv::test {
namespace {

std::vector<int32_t> Cards(const Outbox& o) {
    std::vector<int32_t> cards;
    for (const OutboxEntry& e : o.Waiting()) cards.push_back(e.card);
    return cards;
}

TEST(Outbox, WaitingReadoutsSurviveAReopenInOrder) {
    TextDir dir;
    const std::string path = dir.File(Outbox::kFileName);
    uint64_t second = 0;
    {
        Outbox o(path);
        o.Add(101, "s 101;-1;0;-1;6;0;");
        second = o.Add(102, "s 102;-1;0;-1;6;0;");
        o.Add(103, "s 103;-1;0;-1;6;0;");
        EXPECT_TRUE(o.Remove(second));
        EXPECT_FALSE(o.Remove(second));
    }  // no clean shutdown needed: every add is on disk
    Outbox again(path);
    EXPECT_EQ(Cards(again), (std::vector<int32_t>{101, 103}));
    EXPECT_EQ(again.Waiting()[1].line, "s 103;-1;0;-1;6;0;");
    // New ids never collide with those still waiting.
    const uint64_t id = again.Add(104, "s 104;-1;0;-1;6;0;");
    for (size_t i = 0; i + 1 < again.Waiting().size(); ++i) EXPECT_NE(again.Waiting()[i].id, id);
}

TEST(Outbox, EmptiedWhenEverythingIsAnswered) {
    TextDir dir;
    const std::string path = dir.File(Outbox::kFileName);
    Outbox o(path);
    const uint64_t a = o.Add(1, "s 1;-1;0;-1;6;0;");
    const uint64_t b = o.Add(2, "s 2;-1;0;-1;6;0;");
    o.Remove(b);
    o.Remove(a);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    o.Add(3, "s 3;-1;0;-1;6;0;");
    EXPECT_EQ(Cards(o), (std::vector<int32_t>{3}));
    EXPECT_EQ(dir.Read(Outbox::kFileName), "A 3 3 s 3;-1;0;-1;6;0;\n");
}

TEST(Outbox, DamagedLinesAreLeftOut) {
    TextDir dir;
    dir.Write(Outbox::kFileName,
              "A 1 101 s 101;-1;0;-1;6;0;\n"
              "garbage\n"
              "A 2 102 s 102;-1;0;-1;6;0;\n"
              "D 2\n"
              "A 3 103 s 103;-1;0;-1;6;0;\n"
              "A 4 104 s 104;-1;0;");  // cut short by a crash
    Outbox o(dir.File(Outbox::kFileName));
    EXPECT_EQ(Cards(o), (std::vector<int32_t>{101, 103}));
    EXPECT_EQ(o.DamagedLines(), 2);
    // The rewritten journal holds only what waits.
    EXPECT_EQ(dir.Read(Outbox::kFileName), "A 1 101 s 101;-1;0;-1;6;0;\nA 3 103 s 103;-1;0;-1;6;0;\n");
}

// An answer mark cut short by a power cut ("D 12" written as far as "D 1") must not mark another readout
// answered: the last line without its line end is left out, whatever its kind.
TEST(Outbox, AnswerMarkCutShortMarksNothing) {
    TextDir dir;
    std::string journal;
    for (int id = 1; id <= 12; ++id)
        journal += "A " + std::to_string(id) + " " + std::to_string(100 + id) + " s " + std::to_string(100 + id) +
                   ";-1;0;-1;6;0;\n";
    dir.Write(Outbox::kFileName, journal + "D 1");
    Outbox o(dir.File(Outbox::kFileName));
    EXPECT_EQ(o.Size(), 12u);
    EXPECT_EQ(o.Waiting().front().card, 101);
    EXPECT_EQ(o.DamagedLines(), 1);
}

TEST(Outbox, WritesThatFailOnAFullDiskLeaveNoPiecesBehind) {
    TextDir dir;
    const std::string path = dir.File(Outbox::kFileName);
    {
        Outbox o(path);
        const uint64_t first = o.Add(101, "s 101;36000;0;39600;6;1;31;36060;");
        o.Add(102, "s 102;-1;0;-1;6;0;");
        {
            FullDisk full(std::filesystem::file_size(path) + 12);
            EXPECT_THROW(o.Add(103, "s 103;36000;0;39600;6;1;31;36060;"), OutboxError);
        }
        {
            FullDisk full(std::filesystem::file_size(path) + 2);
            EXPECT_THROW(o.Remove(first), OutboxError);
        }
        // Space again: the next readouts are whole lines of their own.
        o.Add(104, "s 104;-1;0;-1;6;0;");
        o.Add(105, "s 105;-1;0;-1;6;0;");
    }
    Outbox again(path);
    EXPECT_EQ(again.DamagedLines(), 0);
    // 101's answer mark could not be written: it is sent once more, which does no harm.
    EXPECT_EQ(Cards(again), (std::vector<int32_t>{101, 102, 104, 105}));
    EXPECT_EQ(again.Waiting()[0].line, "s 101;36000;0;39600;6;1;31;36060;");
}

// A second station started in the same working folder would take over the first one's journal (the first would
// go on writing to a replaced file, and both would give the same ids): it is refused with a clear error.
TEST(Outbox, OneStationPerFolder) {
    TextDir dir;
    const std::string path = dir.File(Outbox::kFileName);
    {
        Outbox first(path);
        first.Add(101, "s 101;-1;0;-1;6;0;");
        try {
            Outbox second(path);
            ADD_FAILURE() << "a second outbox on the same file was opened";
        } catch (const OutboxError& e) {
            EXPECT_NE(std::string(e.what()).find("in use by another Tessil"), std::string::npos) << e.what();
        }
        first.Add(102, "s 102;-1;0;-1;6;0;");
    }
    // Once the first is gone (closed or crashed) the folder is free again.
    EXPECT_EQ(Cards(Outbox(path)), (std::vector<int32_t>{101, 102}));
}

TEST(Outbox, UnwritableFolderIsAClearError) {
    EXPECT_THROW(Outbox("/proc/no-such-folder/tessil_outbox.txt"), OutboxError);
}

}  // namespace
}  // namespace orv::test
