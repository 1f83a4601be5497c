// Raw backup lines read back, sorted copies, the replay of a backup file through the flow, and day files on a full
// disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "flow_fakes.h"
#include "flow_rig.h"
#include "full_disk.h"
#include "text_dir.h"
#include "test_cards.h"
#include "tessil/flow/backup_file.h"
#include "tessil/flow/backup_replay.h"
#include "tessil/flow/day_files.h"

namespace orv::test {
namespace {

// Each card becomes the readout record it would send, is written as a raw backup line with its
// check time and parsed back; the readout line built from the parsed record must match the one
// built from the sent record, for missing start or punch times, a card without finish and times
// past 24 hours.
TEST(BackupLine, ReadsBackTheReadoutThatWasSent) {
    const TSIKaart cards[] = {
        Card(6, 500123, 36000, 39600, {{31, 36600}, {32, 37200}}),
        Card(5, 54321, NoTime, 3600, {{31, 1800}, {33, NoTime}}),
        Card(15, 7000001, 36000, NoTime, {{100, 50000}}),
        Card(8, 2000001, 90000, 95000),  // after midnight: hours above 24
    };
    for (const TSIKaart& c : cards) {
        const TResultRecord sent = RecordFromCard(c);
        std::string error;
        const auto back = ParseBackupLine(RawBackupLine(31, sent, c.Check.Time), error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(BuildReadoutLine(*back), BuildReadoutLine(sent));
    }
}

// Each line must be refused and the error text must contain the phrase; the lines differ from a
// good one by a missing last field, a letter in the card number, a letter in an hour, and a punch
// count of 2 with one punch given.
TEST(BackupLine, BrokenLinesSayWhy) {
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"   0     500123   500123 6 0 ??:??:?? 10:00:00 11:00:00", "too few fields"},
        {"   0     50x123   500123 6 0 ??:??:?? 10:00:00 11:00:00 0 ", "not a number"},
        {"   0     500123   500123 6 0 ??:??:?? 1a:00:00 11:00:00 0 ", "time cannot be read"},
        {"   0     500123   500123 6 0 ??:??:?? 10:00:00 11:00:00 2  31 10:10:00 ", "punches end"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseBackupLine(c.line, error)) << c.line;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// A line that did not fit on a full disk leaves nothing behind, so that the next line, once there is space
// again, is a line of its own and not the tail of a broken one; a log that cannot be saved leaves the old one.
TEST(DayFiles, WritesThatFailOnAFullDiskLeaveNoPiecesBehind) {
    // Lines of a fixed 60 characters, so a line with its line end needs 61 bytes.
    const std::string first(60, '1'), second(60, '2'), third(60, '3');
    using Append = void (*)(DayFiles&, const std::string&);
    const std::pair<const char*, Append> files[] = {
        {"_si.ssd", [](DayFiles& f, const std::string& l) { f.AppendBackup(l); }},
        {"_zarn_result.txt", [](DayFiles& f, const std::string& l) { f.AppendZarn(l); }},
    };
    for (const auto& [suffix, append] : files) {
        TextDir dir;
        DayFiles f(dir.Path(), "5_6_2026");
        f.OpenBackup();
        append(f, first);
        const std::string path = dir.File(std::string("5_6_2026") + suffix);
        {
            // The limit lets only 20 more bytes into the file, fewer than the 61 the second line
            // needs, so the append fails partway; the expected content below shows none of those
            // bytes stayed.
            FullDisk full(std::filesystem::file_size(path) + 20);
            EXPECT_THROW(append(f, second), std::runtime_error) << suffix;
        }
        // The limit is lifted once the scope ends, so this line must start at the point where the
        // first line ended.
        append(f, third);
        f.CloseBackup();
        EXPECT_EQ(dir.Read(std::string("5_6_2026") + suffix), first + "\n" + third + "\n") << suffix;
    }

    TextDir dir;
    DayFiles f(dir.Path(), "5_6_2026");
    f.SaveLog({"older", "oldest"});
    {
        // A 20-byte limit is below the size of the new log, so saving fails and the earlier two
        // entries must still load.
        FullDisk full(20);
        EXPECT_THROW(f.SaveLog({std::string(100, 'x'), "older", "oldest"}), std::runtime_error);
    }
    EXPECT_EQ(f.LoadLog(), (std::vector<std::string>{"older", "oldest"}));
}

TEST(SortFile, ByFinishTimeStableWithoutRepeats) {
    TextDir dir;
    auto line = [](int32_t card, int32_t finish, int kind = 6) {
        // Every card starts at 36000, and NoTime is passed as the check time.
        return RawBackupLine(0, RecordFromCard(Card(kind, card, 36000, finish)), NoTime);
    };
    const std::string a = line(1, 40000), b = line(2, 39000), c = line(3, 40000), d = line(4, NoTime),
                      e = line(7000005, 38000, 15);  // a two-digit kind shifts the columns
    // Of a, d, b, a, c, e, an empty line and b, the second a and second b count as duplicates, the
    // empty line counts nowhere, and five lines remain to be written.
    dir.Write("day.ssd", a + "\n" + d + "\n" + b + "\n" + a + "\n" + c + "\n" + e + "\n\n" + b + "\n");
    const SortReport r = SortBackupFile(dir.File("day.ssd"));
    // The sorted copy is written beside the source, with "0" added to its name.
    EXPECT_EQ(r.output, dir.File("day.ssd0"));
    EXPECT_EQ(r.written, 5);
    EXPECT_EQ(r.duplicates, 2);
    // Ordered by finish 38000, 39000, 40000, 40000, with a before c as they were written, and the
    // card without finish last.
    EXPECT_EQ(dir.Read("day.ssd0"), e + "\n" + b + "\n" + a + "\n" + c + "\n" + d + "\n");
    // A source that does not exist throws rather than giving an empty report.
    EXPECT_THROW(SortBackupFile(dir.File("missing.ssd")), std::runtime_error);
}

// A flow at a fixed local time, already opened with its server line registered, ready to replay.
struct ReplayRig : ReadoutFlowRig {
    explicit ReplayRig(const TextDir& dir) : ReadoutFlowRig(dir, LocalDateTime{2026, 6, 5, 9, 0, 0, 0}) {
        OpenRegistered();
    }
};

// Three good lines for cards 500001 to 500003, then a fourth line that cannot be parsed.
std::string BackupText() {
    std::string text;
    for (int32_t card : {500001, 500002, 500003})
        text += RawBackupLine(0, RecordFromCard(Card(6, card, 36000, 39600)), NoTime) + "\n";
    return text + "broken line\n";
}

TEST(Replay, PausesBetweenCardsAndSkipsBrokenLines) {
    TextDir dir;
    ReplayRig r(dir);
    dir.Write("old.ssd", BackupText());
    BackupReplay replay(*r.flow, r.timer);
    bool done = false;
    // With an empty choice every card is replayed, 100 ms apart, with no question callback and a
    // callback for the end.
    replay.Start(replay.Select(ReadBackupFile(dir.File("old.ssd")), {}), 100, nullptr, [&] { done = true; });
    // By the time Start returns the broken fourth line has been logged with its parse error.
    EXPECT_NE(std::find(r.log.begin(), r.log.end(), "Backup file line 4 skipped: too few fields"), r.log.end());
    // While the replay runs the day files use the date part with "RU" added, and the plain date
    // part again once it is done.
    EXPECT_EQ(r.flow->Files().DatePart(), "5_6_2026RU");
    // The first card waits the full 100 ms: none at 99, one at 100.
    r.timer.Advance(99);
    EXPECT_TRUE(r.transport.SentWith("s ").empty());
    r.timer.Advance(1);
    EXPECT_EQ(r.transport.SentWith("s ").size(), 1u);
    // 200 ms more send the other two cards and call the end callback.
    r.timer.Advance(200);
    EXPECT_EQ(r.transport.SentWith("s ").size(), 3u);
    EXPECT_TRUE(done);
    EXPECT_EQ(r.flow->Files().DatePart(), "5_6_2026");
}

TEST(Replay, NegativeDelayAsksBeforeEveryCard) {
    TextDir dir;
    ReplayRig r(dir);
    dir.Write("old.ssd", BackupText());
    BackupReplay replay(*r.flow, r.timer);
    std::vector<int32_t> asked;
    std::function<void(BackupReplay::Answer)> answer;
    // A negative delay means no timer: each card waits until the answer handed to the question
    // callback is given.
    replay.Start(replay.Select(ReadBackupFile(dir.File("old.ssd")), {}), -1,
                 [&](int32_t card, std::function<void(BackupReplay::Answer)> a) {
                     asked.push_back(card);
                     answer = std::move(a);
                 },
                 nullptr);
    auto reply = [&](BackupReplay::Answer a) {
        auto current = answer;  // the replay hands out the next answer while this one runs
        current(a);
    };
    // Only the first card has been asked about before any answer.
    EXPECT_EQ(asked, (std::vector<int32_t>{500001}));
    // Send sends 500001 and asks about 500002; Skip passes it without sending and asks about
    // 500003.
    reply(BackupReplay::Answer::Send);
    reply(BackupReplay::Answer::Skip);
    EXPECT_EQ(asked, (std::vector<int32_t>{500001, 500002, 500003}));
    // Stop ends the replay before 500003 is sent, so 500001 is the only card that went out.
    reply(BackupReplay::Answer::Stop);
    EXPECT_FALSE(replay.Running());
    EXPECT_EQ(r.transport.SentWith("s "), (std::vector<std::string>{"s 500001;3600000;0;3960000;6;0;"}));
}

TEST(Replay, OnlyTheChosenCards) {
    TextDir dir;
    ReplayRig r(dir);
    dir.Write("old.ssd", BackupText());
    BackupReplay replay(*r.flow, r.timer);
    // The chosen cards are given out of file order and with zero delay; both go out within 10 ms
    // and 500002 never does.
    replay.Start(replay.Select(ReadBackupFile(dir.File("old.ssd")), {500003, 500001}), 0, nullptr, nullptr);
    r.timer.Advance(10);
    EXPECT_EQ(r.transport.SentWith("s ").size(), 2u);
    EXPECT_EQ(r.transport.SentWith("s 500002;").size(), 0u);
}

}  // namespace
}  // namespace orv::test
