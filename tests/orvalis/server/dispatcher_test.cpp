// The protocol dispatcher on a real event database: every command's reply and error forms,
// the readout rules, notifications and the long-line mark.
#include "orvalis/server/dispatcher.h"

#include <gtest/gtest.h>

#include "event_fixture.h"
#include "orvalis/server/reply_field.h"

namespace orv {
namespace {

// The fixture's clock is fixed, so replies that depend on the current time stay the same from run
// to run.
class DispatcherTest : public ::testing::Test {
protected:
    DispatcherTest() : clock_(LocalDateTime{2026, 6, 1, 12, 34, 56, 789}) {}

    // The store and dispatcher are created on first use. That lets a test change the database,
    // `settings_` or `race_` before asking anything. Resetting `dispatcher_` makes the next call
    // rebuild both with the settings then current. Every line the dispatcher logs is collected in
    // `log_`.
    Dispatcher& D() {
        if (!dispatcher_) {
            store_ = std::make_unique<ServerStore>(fx_.Dir(), clock_);
            dispatcher_ = std::make_unique<Dispatcher>(*store_, settings_, store_->RaceContextOf(race_), clock_,
                                                       [this](const std::string& l) { log_.push_back(l); });
        }
        return *dispatcher_;
    }
    // The last line sent for a request.
    std::string Ask(const std::string& line) {
        last_ = D().Handle(line);
        return last_.lines.empty() ? std::string("<none>") : last_.lines.back();
    }

    // Members are destroyed in reverse order. The dispatcher goes before the store, and both go
    // before the clock and the event fixture they refer to.
    test::ServerEventFixture fx_;
    FixedClock clock_;
    ServerSettings settings_;
    int race_ = 1;
    std::unique_ptr<ServerStore> store_;
    std::unique_ptr<Dispatcher> dispatcher_;
    DispatchResult last_;
    std::vector<std::string> log_;
};

struct Exchange {
    const char* request;
    const char* reply;
};

// Each request must give exactly its reply, and none may close the connection. Command letters are
// case-sensitive, and a wrong field count gives "ERR" or "E ERR" depending on the command. The
// later checks show that "n" set the station name, "push" and "si" set their flags, and "g" stored
// card 5555 on runner 1.
TEST_F(DispatcherTest, SimpleRepliesAndErrors) {
    const Exchange cases[] = {
        {"a 0", "A 4529678"},
        {"a x y", "A 4529678"},
        {"a", "ERR"},
        {"ax0", "ERR"},
        {"A 0", "ERR"},
        {"v 1", "ERR"},
        {"", "ERR"},
        {"i 0", "I 1;2026-06-01;Forest;Race one;36000;0;I;"},
        {"i 2", "I 2;2026-06-02;Hill;Race two;39600;0;I;"},
        {"i -1", "ERR"},
        {"i 9", "E \"No Data\""},
        {"p 1;1", "P 1;1;H21;First1;Last1;Club;0;-1;-1;101;0;"},
        {"p 1", "E ERR"},
        {"p 1;1;1", "E ERR"},
        {"p 99;1", "E \"Wrong Number\""},
        {"d 1", "E ERR"},
        {"d 99;1", "E \"Wrong Number\""},
        {"d 7;1", "E \"Wrong Number\""},
        {"d 1;1", "D 1;1;H21;First1;Last1;Club;0;-1;-1;101;"},
        {"w 0;1001", "W 1;1;H21;First1;Last1;Club;0;-1;-1;101;0;"},
        {"w 258;1001", "W 1;2;H21;First1;Last1;Club;0;-1;-1;201;0;"},
        {"w 2;1001;forSM", "W 1;2;H21;First1;Last1;Club;0;-1;-1;201;0;1001;M;EST;900000000;"},
        {"w 0;99999", "E \"Wrong chip nr\":99999"},
        {"w 0;1007", "E \"Wrong Number\""},
        {"w 0", "ERR"},
        {"g 0;1;5555;x", "G 0;1;5555;;H21;First1 Last1"},
        {"g 0;1;5555", "ERR"},
        {"g 0;99;5555;x", "E \"Wrong Number\""},
        {"t 99;1", "E \"Wrong Number\""},
        {"t 5;360000", "ERR\"Negative Time\""},
        {"t 1", "ERR"},
        {"b 1;3000;ADD", "ERR\"Negative Time\""},
        {"b 99;1;x", "E \"Wrong Number\""},
        {"b 1;1", "ERR"},
        {"f 99;1", "E \"Wrong Number\""},
        {"r 1;2", "ERR"},
        {"n Station one", "OK"},
        {"push", "OK push off"},
        {"si", "OK"},
    };
    for (const Exchange& c : cases) {
        // `SCOPED_TRACE` tags any failure with the request that caused it.
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Ask(c.request), c.reply);
        EXPECT_FALSE(last_.close);
    }
    EXPECT_EQ(D().Name(), "Station one");
    EXPECT_TRUE(D().Push());
    EXPECT_TRUE(D().Station());
    EXPECT_EQ(fx_.QueryText("SELECT chipnr FROM Runner WHERE number=1"), "5555");
}

// "quit" is matched in any letter case, unlike the other commands, and closes the connection
// without sending a reply line.
TEST_F(DispatcherTest, QuitInAnyCaseClosesWithoutReply) {
    for (const char* q : {"quit", "QUIT", "Quit"}) {
        DispatchResult r = D().Handle(q);
        EXPECT_TRUE(r.close) << q;
        EXPECT_TRUE(r.lines.empty()) << q;
    }
}

// A class list sends one "C" line per runner, then an "L" line with the count: four runners give
// five lines. An unknown class or race 0 gives only "L 0", a missing class gives "ERR", and
// "forSM" adds extra fields at the end.
TEST_F(DispatcherTest, ClassResultsAreMultiLineWithCount) {
    DispatchResult r = D().Handle("c 1;H21");
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[0], "C 1;1;H21;First1;Last1;Club;0;-1;-1;101;0;");
    EXPECT_EQ(r.lines[3], "C 5;1;H21;First5;Last5;Club;-1;-1;-1;101;0;");
    EXPECT_EQ(r.lines[4], "L 4");
    EXPECT_EQ(Ask("c 1;X"), "L 0");
    EXPECT_EQ(Ask("c 0;H21"), "L 0");
    EXPECT_EQ(Ask("c 1"), "ERR");
    r = D().Handle("c 2;D21;forSM");
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], "C 2;2;D21;First2;Last2;Club;0;-1;-1;201;0;1002;M;EST;900000000;");
}

// Race 1 totals set here show up in the last field of race 2's "forSM" replies, for both "w" and
// "c". Race 1's own reply carries 0 there. The stored 400050000 comes out as 600000000, so the
// field is worked out from the total rather than copied.
TEST_F(DispatcherTest, EarlierRacesTotalAddsRaceTotals) {
    fx_.Exec("UPDATE Result SET totaltime=50000 WHERE number=1 AND eday=1");
    fx_.Exec("UPDATE Result SET totaltime=400050000 WHERE number=4 AND eday=1");
    EXPECT_EQ(Ask("w 2;1001;forSM"), "W 1;2;H21;First1;Last1;Club;0;-1;-1;201;0;1001;M;EST;50000;");
    EXPECT_EQ(Ask("w 2;1004;forSM"), "W 4;2;H21;First4;Last4;Club;0;-1;-1;201;0;1004;M;EST;600000000;");
    DispatchResult r = D().Handle("c 2;H21;forSM");
    EXPECT_EQ(r.lines[0], "C 1;2;H21;First1;Last1;Club;0;-1;-1;201;0;1001;M;EST;50000;");
    EXPECT_EQ(Ask("w 1;1001;forSM"), "W 1;1;H21;First1;Last1;Club;0;-1;50000;101;0;1001;M;EST;0;");
}

// Pointing a class at course 999 makes the course fields of its "K" line come out empty, while the
// class and course number are still sent.
TEST_F(DispatcherTest, ClassListJoinsCourses) {
    fx_.Exec("UPDATE ClassDay SET course_id=999 WHERE class_id=4 AND eday=1");
    DispatchResult r = D().Handle("k 0");
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[0], "K H21;101;5000;3;");
    EXPECT_EQ(r.lines[3], "K X;999;;;");
    EXPECT_EQ(r.lines[4], "L 4");
}

// Race 0 is answered with three "R" lines and "L 3". Race 2's last line is "L 1", so it has one
// course.
TEST_F(DispatcherTest, CourseListOfRace) {
    DispatchResult r = D().Handle("r 0");
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0], "R 1;101;5000;3;31;100;32;200;33;300;");
    EXPECT_EQ(r.lines[2], "R 1;103;5000;3;31;120;-40;220;32;320;");
    EXPECT_EQ(r.lines[3], "L 3");
    EXPECT_EQ(Ask("r 2"), "L 1");
}

// Traced numbers: the finish 360050 is stored and replied as 360000 under the default settings. A
// penalty SET of 3000 gives 363000, and ADD 1000 makes the penalty 4000 and the result 364000. A
// start of 6099 becomes 6000, so the total is 360000 - 6000 + 4000 = 358000. A start of 400000
// lies after the finish, so it is refused and the start stays 6000.
TEST_F(DispatcherTest, FinishStartAndPenaltyEditTheResult) {
    EXPECT_EQ(Ask("t 1;360050"), "T 1;360000");
    EXPECT_EQ(last_.notification, "Z 1;360000;-1;0");
    EXPECT_EQ(fx_.QueryInt("SELECT status FROM Result WHERE number=1 AND eday=1"), 0);
    EXPECT_EQ(Ask("b 1;3000;SET"), "B 1;363000");
    EXPECT_EQ(last_.notification, "Z 1;363000;-1;0");
    EXPECT_EQ(Ask("b 1;1000;ADD"), "B 1;364000");
    EXPECT_EQ(fx_.QueryInt("SELECT penalty FROM Result WHERE number=1 AND eday=1"), 4000);
    EXPECT_EQ(Ask("f 1;6099"), "F 1;6000");
    EXPECT_EQ(last_.notification, "Z 1;6000;-3;0");
    EXPECT_EQ(fx_.QueryInt("SELECT totaltime FROM Result WHERE number=1 AND eday=1"), 358000);
    EXPECT_EQ(Ask("f 1;400000"), "ERR\"Negative Time\"");
    EXPECT_EQ(fx_.QueryInt("SELECT starttime FROM Result WHERE number=1 AND eday=1"), 6000);
    // A start given to a runner who has a finish but no start yet gives the result at once.
    fx_.Exec("UPDATE Result SET finishtime=300000 WHERE number=5 AND eday=1");
    // Runner 5 now has a finish of 300000, so a start of 100000 gives a total of 300000 - 100000 =
    // 200000.
    EXPECT_EQ(Ask("f 5;100000"), "F 5;100000");
    EXPECT_EQ(fx_.QueryInt("SELECT totaltime FROM Result WHERE number=5 AND eday=1"), 200000);
}

// A finish before the start is refused whatever the status or the penalty would make of it: a DNF's
// status digit or a penalty must not turn the negative running time into a stored result.
TEST_F(DispatcherTest, FinishBeforeStartIsRefusedWithAStatusOrAPenalty) {
    struct Case {
        const char* name;
        const char* setup;
        const char* request;
    };
    const Case cases[] = {
        {"status DNF", "UPDATE Result SET starttime=264000, status=3 WHERE number=1 AND eday=1", "t 1;100000"},
        {"penalty above the gap", "UPDATE Result SET starttime=264000, penalty=500000 WHERE number=1 AND eday=1",
         "t 1;100000"},
        {"penalty on a finish before the start",
         "UPDATE Result SET starttime=264000, finishtime=100000 WHERE number=1 AND eday=1", "b 1;500000;SET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runner 1 is reset in every race before each case, so one case's setup cannot leak into
        // the next.
        fx_.Exec("UPDATE Result SET starttime=-1, finishtime=-1, penalty=0, status=0, totaltime=-1 WHERE number=1");
        fx_.Exec(c.setup);
        const std::string before =
            fx_.QueryText("SELECT finishtime||';'||totaltime||';'||penalty FROM Result WHERE number=1 AND eday=1");
        // Each refusal must leave no notification and the finish, total and penalty exactly as
        // they were before.
        EXPECT_EQ(Ask(c.request), "ERR\"Negative Time\"");
        EXPECT_EQ(last_.notification, "");
        EXPECT_EQ(fx_.QueryText("SELECT finishtime||';'||totaltime||';'||penalty FROM Result WHERE number=1 AND eday=1"),
                  before);
    }
}

// The status column always holds the status the total carries.
TEST_F(DispatcherTest, StartAndPenaltyStoreTheStatusOfTheTotal) {
    // The event's maximum time is one hour. Starting at 0 with a finish of 400000 goes over it,
    // and the total and status change together.
    fx_.Exec("UPDATE Event SET maxtime='01:00:00' WHERE eday=1");
    auto status = [&] { return fx_.QueryInt("SELECT status FROM Result WHERE number=1 AND eday=1"); };
    auto total = [&] { return fx_.QueryInt("SELECT totaltime FROM Result WHERE number=1 AND eday=1"); };
    EXPECT_EQ(Ask("f 1;60000"), "F 1;60000");
    EXPECT_EQ(Ask("t 1;400000"), "T 1;340000");
    EXPECT_EQ(status(), 0);
    // With the start moved to 0, the running time is 400000. The stored total becomes 500400000
    // with status 5, while under the hour the status is 0.
    EXPECT_EQ(Ask("f 1;0"), "F 1;0");  // now 400000 > one hour: over time
    EXPECT_EQ(total(), 500400000);
    EXPECT_EQ(status(), 5);
    // "b" on a row with start and finish but no result yet gives a result, and its status.
    fx_.Exec("UPDATE Result SET finishtime=300000, status=9, totaltime=-1 WHERE number=6 AND eday=1");
    // Runner 6 had a finish of 300000 but no total and status 9. A zero penalty SET computes
    // 294000 and resets the status to 0.
    EXPECT_EQ(Ask("b 6;0;SET"), "B 6;294000");
    EXPECT_EQ(fx_.QueryInt("SELECT status FROM Result WHERE number=6 AND eday=1"), 0);
    EXPECT_EQ(last_.notification, "Z 6;294000;-1;0");
}

TEST_F(DispatcherTest, CardNumberThatDoesNotFitIsRefused) {
    // A ten-digit card number is accepted and stored. An eleven-digit one is refused, the stored
    // number stays the ten-digit one, and "w" still finds the runner by it.
    EXPECT_EQ(Ask("g 0;1;1234567890;x"), "G 0;1;1234567890;;H21;First1 Last1");
    EXPECT_EQ(Ask("g 0;1;12345678901;x"), "E \"Chip nr too long\"");
    EXPECT_EQ(fx_.QueryText("SELECT chipnr FROM Runner WHERE number=1"), "1234567890");
    EXPECT_EQ(Ask("w 0;1234567890"), "W 1;1;H21;First1;Last1;Club;0;-1;-1;101;0;");
}

// Texts that are not UTF-8, or carry a control character, never reach a row, a reply or the client list.
TEST_F(DispatcherTest, InvalidTextIsRefused) {
    using namespace std::string_literals;
    // The lines hold broken UTF-8 sequences, NUL bytes, a carriage return, a tab and an escape
    // sequence. The checks after the loop show that no row, station name or result status was
    // changed.
    const std::string bad[] = {"g 0;1;\xC3\x28;x"s, "g 0;1;12\0" "3;x"s, "n Sta\xFFtion"s, "n A\0B"s,
                               "s 1001\xE2\x82;-1;0;3650000;8;0"s, "c 1;H2\xC0"s, "g 0;1;12\r3;x"s,
                               "n Sta\ttion"s, "n Sta\x1B[2Jtion"s};
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Ask(line), "E \"Invalid characters\"");
        EXPECT_FALSE(last_.close);
    }
    EXPECT_EQ(fx_.QueryText("SELECT chipnr FROM Runner WHERE number=1"), "1001");
    EXPECT_EQ(D().Name(), "NA");
    EXPECT_EQ(fx_.QueryInt("SELECT status FROM Result WHERE number=1 AND eday=1"), 9);
    // A valid two-byte UTF-8 character is accepted and kept byte for byte in the name.
    EXPECT_EQ(Ask("n Sta\xC3\xA4tion"), "OK");
    EXPECT_EQ(D().Name(), "Sta\xC3\xA4tion");
}

// An older database may hold names with line breaks, NUL bytes or ";": whatever is stored,
// every reply stays one line with its fields where the client expects them.
TEST_F(DispatcherTest, StoredTextsCannotBreakReplyLines) {
    // Traced through the replies below: CR, LF, NUL and tab each become a space, and ";" becomes
    // ",". So "C\r\nD;E" is sent as "C  D,E", "A\0B" as "A B" and "North;\tOK" as "North, OK".
    fx_.Exec("UPDATE Runner SET lastname='C'||char(13)||char(10)||'D;E', firstname='A'||char(0)||'B', "
             "club='North;'||char(9)||'OK' WHERE number=1");
    fx_.Exec("UPDATE Class SET shortname='H;21' WHERE shortname='X'");
    fx_.Exec("UPDATE Event SET place='Forest'||char(10)||'Hill;' WHERE eday=1");
    const Exchange cases[] = {
        {"p 1;1", "P 1;1;H21;A B;C  D,E;North, OK;0;-1;-1;101;0;"},
        {"w 0;1001", "W 1;1;H21;A B;C  D,E;North, OK;0;-1;-1;101;0;"},
        {"d 1;1", "D 1;1;H21;A B;C  D,E;North, OK;0;-1;-1;101;"},
        {"g 0;1;1001;x", "G 0;1;1001;;H21;A B C  D,E"},
        {"i 1", "I 1;2026-06-01;Forest Hill,;Race one;36000;0;I;"},
        {"s 1001;-1;36050;3650000;8;3;31;36100;32;36200;33;36300",
         "S 1001;3600000;3650000;50000;0;1;A B;C  D,E;H21;North, OK;False;3;31;3610000;1;32;3620000;1;33;3630000;1;"
         "100;200;300;400;"},
    };
    for (const Exchange& c : cases) EXPECT_EQ(Ask(c.request), c.reply) << c.request;
    DispatchResult r = D().Handle("c 1;H21");
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[0], "C 1;1;H21;A B;C  D,E;North, OK;0;50000;50000;101;0;");
    r = D().Handle("k 0");
    ASSERT_EQ(r.lines.size(), 5u);
    // `rfind` with position 0 checks only that the line starts with the text: the ";" stored in
    // the class name is sent as ",".
    EXPECT_EQ(r.lines[3].rfind("K H,21;103;", 0), 0u) << r.lines[3];
}

// C1 controls and DEL become a space, as the ASCII controls do. A two-byte NEL becomes one space,
// and other multi-byte characters are kept.
TEST(ReplyField, MakesAnyStoredTextOneField) {
    using namespace std::string_literals;
    const struct {
        std::string stored, field;
    } cases[] = {
        {"Tamm", "Tamm"},
        {"C\r\nD", "C  D"},
        {"A\0B"s, "A B"},
        {"a;b;", "a,b,"},
        {"Next\xC2\x85Line", "Next Line"},  // C1 NEL, two bytes in UTF-8
        {"\xC3\x95un\x7F", "\xC3\x95un "},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplyField(c.stored), c.field) << c.stored;
}

// The dispatcher is rebuilt for each setting so `timeFracLen` takes effect. With 0 the finish
// 360050 is stored as 360000, while 1 and 2 keep 360050.
TEST_F(DispatcherTest, FinishKeepsFractionAsConfigured) {
    for (int frac : {0, 1, 2}) {
        settings_.timeFracLen = frac;
        dispatcher_.reset();
        Ask("t 1;360050");
        EXPECT_EQ(fx_.QueryInt("SELECT finishtime FROM Result WHERE number=1 AND eday=1"), frac == 0 ? 360000 : 360050)
            << frac;
    }
}

TEST_F(DispatcherTest, LongLineMark) {
    // The mark is added only when the line is exactly 510 characters long: 509 and 511 come back
    // unchanged.
    EXPECT_EQ(MarkLongLine(std::string(509, 'x')).size(), 509u);
    EXPECT_EQ(MarkLongLine(std::string(510, 'x')), std::string(510, 'x') + ";##");
    EXPECT_EQ(MarkLongLine(std::string(511, 'x')).size(), 511u);
    // Characters, not bytes, are counted.
    std::string wide;
    for (int i = 0; i < 255; ++i) wide += "\xC3\xA4";
    // 255 two-byte characters plus 255 ASCII ones make 510 characters in 765 bytes, and the line
    // is marked.
    EXPECT_EQ(MarkLongLine(wide + std::string(255, 'x')), wide + std::string(255, 'x') + ";##");
    // A C line of exactly 510 characters gets the mark; K lines never do.
    const std::string club(510 - std::string("C 1;1;H21;First1;Last1;;0;-1;-1;101;0;").size(), 'k');
    fx_.Exec("UPDATE Runner SET club='" + club + "' WHERE number=1");
    DispatchResult r = D().Handle("c 1;H21");
    EXPECT_EQ(r.lines[0].size(), 513u);
    EXPECT_EQ(r.lines[0].substr(510), ";##");
}

TEST_F(DispatcherTest, LineEditingRemovesBackspacedCharacters) {
    // A backspace removes the character before it, and a two-byte UTF-8 character is removed
    // whole.
    EXPECT_EQ(EditLine("a\b\ba 0"), "a 0");
    EXPECT_EQ(EditLine("qx\buit"), "quit");
    EXPECT_EQ(EditLine("\xC3\xA4\bz"), "z");
}

TEST_F(DispatcherTest, UnexpectedFailureRepliesErrAndCloses) {
    // A start this large makes the "t" command fail in a way it does not handle. The reply is a
    // bare "ERR", the connection is closed, and the failure text names the error.
    fx_.Exec("UPDATE Result SET starttime=5000000000 WHERE number=1 AND eday=1");
    DispatchResult r = D().Handle("t 1;100");
    EXPECT_EQ(r.lines, std::vector<std::string>{"ERR"});
    EXPECT_TRUE(r.close);
    EXPECT_NE(r.failure.find("RangeError"), std::string::npos) << r.failure;
}

TEST_F(DispatcherTest, DebugLogsTheReply) {
    // With debug on, every reply line sent is also logged through the callback given in `D()`,
    // prefixed with ">SendToClient:".
    settings_.debug = true;
    Ask("a 0");
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back(), ">SendToClient:A 4529678");
}

}  // namespace
}  // namespace orv
