// Frame trace lines: written and read back, and every kind of damaged trace refused with a message that names
// the line.
#include <gtest/gtest.h>

#include <sstream>

#include "tessil/link/frame_trace.h"

namespace orv {
namespace {

TEST(FrameTrace, WrittenLinesReadBack) {
    FixedClock clock(LocalDateTime{2026, 12, 14, 9, 5, 7, 42});
    std::ostringstream out;
    TraceWriter w(out, clock);
    // Each written line is the time as HH:MM:SS.mmm, ">" for bytes to the station or "<" for bytes
    // from it, and the bytes in uppercase hex. A header line comes first.
    w.Write(TraceDirection::ToStation, {0xFF, 0x02, 0x70, 0x4D, 0x03});
    clock.Set(LocalDateTime{2026, 12, 14, 23, 59, 59, 999});
    w.Write(TraceDirection::FromStation, {0x02, 0x70, 0x0A, 0x4D, 0x03});
    EXPECT_EQ(out.str(),
              "# station trace 1\n"
              "09:05:07.042 > FF 02 70 4D 03\n"
              "23:59:59.999 < 02 70 0A 4D 03\n");
    std::istringstream in(out.str());
    const auto entries = ParseTrace(in);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ms, 32707042);
    EXPECT_EQ(entries[0].direction, TraceDirection::ToStation);
    EXPECT_EQ(entries[0].line, 2);
    EXPECT_EQ(entries[1].bytes, (Bytes{0x02, 0x70, 0x0A, 0x4D, 0x03}));
    EXPECT_EQ(entries[1].direction, TraceDirection::FromStation);
}

TEST(FrameTrace, FramesSplitOverChunksAndCommentsAreRead) {
    // Blank lines and "#" comments are skipped. A frame may span two chunk lines, and each of the
    // five data lines becomes one entry.
    std::istringstream in(
        "# station trace 1\n"
        "\n"
        "# a card in, in two chunks\n"
        "10:00:00.000 < 02 E8 06 00 0A\n"
        "10:00:00.004 < 02 20 66 C0 FB 02 03\n"
        "10:00:00.020 > FF 02\n"
        "10:00:00.021 > 02 EF 01 00 E2 09 03\n"
        "10:00:00.100 < 15\n");
    EXPECT_EQ(ParseTrace(in).size(), 5u);
}

TEST(FrameTrace, DamagedTracesAreRefusedWithTheLine) {
    struct Case { const char* text; const char* message; } cases[] = {
        {"", "trace line 1: not a station trace (empty"},
        {"10:00:00.000 > FF\n", "trace line 1: not a station trace (the first line must be \"# station trace 1\")"},
        {"# station trace 1\n10:00:00.000 > FF 02 70 4D 03\n10:00:00.050 < 02 70 0A 4",
         "trace line 3: the line has no end (the trace is cut off)"},
        {"# station trace 1\n10:00:00.000 < 02 70 0A 4\n", "trace line 2: damaged or missing bytes"},
        {"# station trace 1\n10:00:00.000 <\n", "trace line 2: expected \"HH:MM:SS.mmm > bytes\""},
        {"# station trace 1\n10:00 > FF\n", "trace line 2: expected"},
        {"# station trace 1\n25:00:00.000 > FF\n", "trace line 2: expected"},
        {"# station trace 1\n10:00:00.000 = FF\n", "trace line 2: expected"},
        {"# station trace 1\n10:00:00.000 > ZZ\n", "trace line 2: damaged or missing bytes"},
        {"# station trace 1\n10:00:00.000 > 02 C5 00 C5 00 03\n", "trace line 2: unknown command 0xC5"},
        {"# station trace 1\n10:00:00.000 > FF\n10:00:00.001 < 02 99 00 99 00 03\n", "trace line 3: unknown command 0x99"},
        {"# station trace 1\n10:00:00.000 < 02 E8 06 00 0A\n10:00:00.001 < 02 20 66 C0\n",
         "trace line 2: the trace ends inside this frame (it is cut off)"},
        {"# station trace 1\n10:00:00.000 < 02 70 0A 4D\n", "trace line 2: the trace ends inside this frame"},
        {"# station trace 1\n10:00:00.000 < 02 E8 01 00 00 00 00\n", "trace line 2: an extended frame does not end with ETX"},
    };
    // Every case must throw a TraceError whose message contains the expected text, line number
    // included. A trace that parses without an error fails the test.
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        try {
            ParseTrace(in);
            ADD_FAILURE() << "taken: " << c.text;
        } catch (const TraceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace orv
