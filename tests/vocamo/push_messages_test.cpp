// Push connection lines: splitting at line ends, the greeting, and "Z" messages.
#include <gtest/gtest.h>

#include <string>

#include "vocamo/client/push_messages.h"

namespace orv {
namespace {

TEST(PushMessages, TwoNotificationsInOnePieceAreTwoMessages) {
    LineBuffer splitter;
    splitter.Feed("Z 105;3600000;-2;0\r\nZ 106;36");
    std::string line;
    ASSERT_TRUE(splitter.Next(line));
    EXPECT_EQ(line, "Z 105;3600000;-2;0");
    EXPECT_FALSE(splitter.Next(line));
    splitter.Feed("00000;-1;0\r\nOK\n");
    ASSERT_TRUE(splitter.Next(line));
    EXPECT_EQ(line, "Z 106;3600000;-1;0");
    ASSERT_TRUE(splitter.Next(line));
    EXPECT_EQ(line, "OK");
}

// A line that never ends is dropped above 64 KiB, all of it: what follows in the same line
// must not come out as a line of its own (here it would be a notification).
TEST(PushMessages, AnOverlongLineIsDroppedToItsEnd) {
    LineBuffer splitter;
    splitter.Feed("Z 1;");
    for (int i = 0; i < 20; ++i) splitter.Feed(std::string(8192, 'x'));
    EXPECT_LE(splitter.Pending(), 65536u + 8192u);
    splitter.Feed("Z 105;3600000;-2;0\r\nOK\r\n");
    std::string line;
    ASSERT_TRUE(splitter.Next(line));
    EXPECT_TRUE(line == "OK") << line.size() << " bytes ending " << line.substr(line.size() > 20 ? line.size() - 20 : 0);
    EXPECT_FALSE(splitter.Next(line));
    // A long line that does end in time is kept whole.
    splitter.Feed(std::string(60000, 'y') + "\n");
    ASSERT_TRUE(splitter.Next(line));
    EXPECT_EQ(line.size(), 60000u);
}

TEST(PushMessages, LinesAndWhatTheyAskFor) {
    struct Case {
        const char* line;
        bool answerPush;
        bool message;
        int kind, number, time;
    } cases[] = {
        {"O*V Welcome to ResultService", true, false, 0, 0, 0},
        {"Z 105;3600000;-2;0", false, true, -2, 105, 3600000},
        {"Z 105;3600000;-2", false, false, 0, 0, 0},           // three fields
        {"Z 105;3600000;-2;0;Z 106", false, false, 0, 0, 0},  // five fields
        {"Z 7;360000;-3;0", false, true, -3, 7, 360000},
        {"Z 7;360000;31;0", false, false, 0, 0, 0},            // kind above 30
        {"OK", false, false, 0, 0, 0},
        {"", false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const PushLineReading p = ReadPushLine(c.line);
        EXPECT_EQ(p.answerPush, c.answerPush) << c.line;
        ASSERT_EQ(p.message.has_value(), c.message) << c.line;
        if (!c.message) continue;
        EXPECT_EQ(p.message->kind, c.kind) << c.line;
        EXPECT_EQ(p.message->number, c.number) << c.line;
        EXPECT_EQ(p.message->time, c.time) << c.line;
    }
}

// The answer to "push" says whether notifications will come; a full server turns the
// connection away instead of greeting it.
TEST(PushMessages, RegistrationAndRefusal) {
    struct Case {
        const char* line;
        bool registered, pushOff, serverFull;
    } cases[] = {
        {"OK", true, false, false},
        {"OK push off", true, true, false},
        {"Sorry, too many clients", false, false, true},
        {"O*V Welcome to ResultService", false, false, false},
        {"OKAY", false, false, false},
        {"Z 105;3600000;-2;0", false, false, false},
    };
    for (const auto& c : cases) {
        const PushLineReading p = ReadPushLine(c.line);
        EXPECT_EQ(p.registered, c.registered) << c.line;
        EXPECT_EQ(p.pushOff, c.pushOff) << c.line;
        EXPECT_EQ(p.serverFull, c.serverFull) << c.line;
    }
}

}  // namespace
}  // namespace orv
