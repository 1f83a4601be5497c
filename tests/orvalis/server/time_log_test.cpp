// The manual entry log file: newest first, written as each line is added, read back with
// CR LF or LF, a binary or oversized file moved aside, and a failed write keeping the line.
#include "orvalis/server/time_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../support/file_text.h"
#include "event_fixture.h"

namespace orv {
namespace {

using test::FileText;

// Binary mode writes the bytes exactly, with no line-end translation.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(TimeLog, LinesAreOnDiskAsSoonAsTheyAreAdded) {
    test::ServerEventFixture fx;
    const std::string path = TimeLog::PathFor(fx.Dir(), 1);
    // The file name is the race number followed by 'timelog.txt'.
    EXPECT_EQ(std::filesystem::path(path).filename(), "1timelog.txt");
    {
        TimeLog log(path);
        // Each Add goes to the top of the file, with a CR LF line end.
        log.Add("1=Finish:->11:05:00 =>1:05:00");
        log.Add("2=Status:OK>DQ =>DQ");
        // No close, no save: what a crash would leave.
        EXPECT_EQ(FileText(path), "2=Status:OK>DQ =>DQ\r\n1=Finish:->11:05:00 =>1:05:00\r\n");
    }
    TimeLog again(path);
    ASSERT_EQ(again.Lines().size(), 2u);
    EXPECT_EQ(again.Lines()[0], "2=Status:OK>DQ =>DQ");
    // A file read normally leaves no notice.
    EXPECT_TRUE(again.Notice().empty());
}

TEST(TimeLog, OlderFilesWithLfAndLatin1AreRead) {
    test::ServerEventFixture fx;
    const std::string path = TimeLog::PathFor(fx.Dir(), 2);
    // LF line ends and a single high byte, as an older file may hold.
    WriteAll(path, "5=Start:-\xE4>0:01:00 =>\n4=Points:0>3 =>\n");
    TimeLog log(path);
    ASSERT_EQ(log.Lines().size(), 2u);
    // The high byte comes back as a two-byte sequence, so lines are re-encoded on reading rather
    // than kept raw.
    EXPECT_EQ(log.Lines()[0], "5=Start:-\xC3\xA4>0:01:00 =>");
}

TEST(TimeLog, BinaryOrHugeFilesAreMovedAsideNotLost) {
    test::ServerEventFixture fx;
    const std::string path = TimeLog::PathFor(fx.Dir(), 1);
    // The length 13 keeps the embedded zero bytes, which a plain string literal would cut off.
    const std::string binary("PK\x03\x04\0\0garbage", 13);
    WriteAll(path, binary);
    TimeLog log(path);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_NE(log.Notice().find("1timelog.txt.1.bak"), std::string::npos);
    // The file is moved aside intact and named in the notice; the log starts empty, and the next
    // Add creates a new file.
    EXPECT_EQ(FileText(path + ".1.bak"), binary);
    log.Add("1=Points:0>1 =>");
    EXPECT_EQ(FileText(path), "1=Points:0>1 =>\r\n");

    WriteAll(path, std::string(kTimeLogMaxBytes + 1, 'x'));
    TimeLog huge(path);
    EXPECT_TRUE(huge.Lines().empty());
    // A second file moved aside takes the next number, .2.bak, because .1.bak is taken; one byte
    // over kTimeLogMaxBytes is enough.
    EXPECT_EQ(std::filesystem::file_size(path + ".2.bak"), kTimeLogMaxBytes + 1);
}

TEST(TimeLog, AFailedWriteKeepsTheLineForTheNextWrite) {
    test::ServerEventFixture fx;
    const std::string dir = fx.Dir() + "/gone";
    std::filesystem::create_directories(dir);
    TimeLog log(TimeLog::PathFor(dir, 1));
    // Removing the directory after construction makes the next write fail.
    std::filesystem::remove_all(dir);
    EXPECT_THROW(log.Add("1=Points:0>1 =>"), TimeLogError);
    std::filesystem::create_directories(dir);
    log.Add("2=Points:0>2 =>");
    // The line whose write failed is written together with the next one, newest first.
    EXPECT_EQ(FileText(log.Path()), "2=Points:0>2 =>\r\n1=Points:0>1 =>\r\n");
}

}  // namespace
}  // namespace orv
