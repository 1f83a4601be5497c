// The station's protocol lines: readout line, "S" and "I" replies, server address texts.
#include <gtest/gtest.h>

#include "test_cards.h"
#include "tessil/flow/readout_protocol.h"

namespace orv::test {
namespace {

// Each case builds a record from the card, checks its readout line and reads the card number back
// from that line. Before any server reply, every punch carries the mark "?". Start and finish
// times are written in hundredths plus tenths times ten, so finish 36000 with tenths 5 gives
// 3600050, and start 50400 with tenths 3 gives 5040030. A missing start or finish becomes -1,
// while a missing punch time becomes -99.
TEST(ReadoutLine, FromCards) {
    struct Case {
        const char* name;
        TSIKaart card;
        const char* line;
    } cases[] = {
        {"no start, finish with tenths", Card(6, 500123, NoTime, 36000, {}, 0, 5), "s 500123;-1;0;3600050;6;0;"},
        {"kind 5 on the 12-hour clock", Card(5, 54321, 1800, 3600, {{31, 2400}, {32, 3000}}),
         "s 54321;180000;0;360000;5;2;31;2400;32;3000;"},
        {"punch without time", Card(5, 54321, 1800, NoTime, {{33, NoTime}}), "s 54321;180000;0;-1;5;1;33;-99;"},
        {"24-hour kind with start tenths", Card(8, 2000001, 50400, 54000, {{100, 52000}}, 3),
         "s 2000001;5040030;0;5400000;8;1;100;52000;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TResultRecord r = RecordFromCard(c.card);
        EXPECT_EQ(BuildReadoutLine(r), c.line);
        EXPECT_EQ(ReadoutLineCard(c.line), c.card.CardNumber);
        for (const RecordPunch& p : r.Punches) EXPECT_EQ(p.Mark, '?');
    }
}

// With exactly ten fields the reply has no rental flag and no entries, so RentalCard is false and
// there are no punches. Times in hundredths are cut to seconds: 3600000 gives 36000. The result
// 600000 hundredths is 6000 s, shown as 100:00. First and last name are joined with a space.
TEST(ReadoutReply, TenFieldsGiveNoEntries) {
    const auto r = ParseReadoutReply("123;3600000;4200000;600000;0;17;Mari;Tamm;D21;OK Ilves", 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->record.CardNumber, 123);
    EXPECT_EQ(r->record.StartTime, 36000);
    EXPECT_EQ(r->record.FinishTime, 42000);
    EXPECT_EQ(r->record.RunnerNumber, 17);
    EXPECT_EQ(r->record.Name, "Mari Tamm");
    EXPECT_EQ(r->record.ClassName, "D21");
    EXPECT_EQ(r->record.Club, "OK Ilves");
    EXPECT_EQ(r->record.ResultText, "100:00");
    EXPECT_FALSE(r->record.RentalCard);
    EXPECT_EQ(r->record.PunchCount(), 0);
    EXPECT_TRUE(r->extra.empty());
}

// The start 3600050 keeps its last two digits as StartFraction, 50. Entry times go from hundredths
// to seconds, and -100 becomes -1. Marks 1 and 2 become "+", 3 becomes "-" and 4 becomes "?". With
// the second argument 1, the result 123456 hundredths (1234.56 s) is shown with one decimal as
// 20:34,5, the hundredth dropped. With 0 no decimal is shown.
TEST(ReadoutReply, EntriesMarksAndLegLengths) {
    const auto r = ParseReadoutReply(
        "500123;3600050;4200000;123456;0;5;Jaan;Kask;H21;Tartu;True;4;31;3660000;1;40;-100;2;32;-100;3;35;3700000;4;"
        "100;200;300;400;",
        1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->record.StartFraction, 50);
    EXPECT_TRUE(r->record.RentalCard);
    ASSERT_EQ(r->record.PunchCount(), 4);
    EXPECT_EQ(r->record.Punches[0], (RecordPunch{31, 36600, '+'}));
    EXPECT_EQ(r->record.Punches[1], (RecordPunch{40, -1, '+'}));
    EXPECT_EQ(r->record.Punches[2], (RecordPunch{32, -1, '-'}));
    EXPECT_EQ(r->record.Punches[3], (RecordPunch{35, 37000, '?'}));
    EXPECT_EQ(r->extra, (std::vector<int32_t>{100, 200, 300, 400}));
    EXPECT_EQ(r->record.ResultText, "20:34,5");
}

// The server's note on a card read again is the last field, after the leg lengths; with or without legs
// it is neither a leg length nor lost.
TEST(ReadoutReply, NoteAfterTheEntries) {
    // Trailing numbers, negative ones included, are leg lengths. Only a non-number after the
    // entries is taken as the note, and with no note the note is empty.
    const struct {
        const char* reply;
        std::vector<int32_t> extra;
        const char* note;
    } cases[] = {
        {"7;3600000;3650000;50000;0;1;A;B;H21;C;False;1;31;3610000;1;100;200;Already read at 11:42:10;", {100, 200},
         "Already read at 11:42:10"},
        {"7;3600000;3650000;50000;0;1;A;B;H21;C;False;1;31;3610000;1;Already read at 11:42:10;", {},
         "Already read at 11:42:10"},
        {"7;3600000;3650000;50000;0;1;A;B;H21;C;False;1;31;3610000;1;100;-5;", {100, -5}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const auto r = ParseReadoutReply(c.reply, 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->extra, c.extra);
        EXPECT_EQ(r->note, c.note);
        EXPECT_EQ(r->record.PunchCount(), 1);
    }
}

TEST(ReadoutReply, BrokenRepliesFail) {
    // A reply fails if it has fewer than ten fields, a negative entry count, fewer entries than
    // its count promises, or no text at all.
    const char* cases[] = {
        "123;1;2;3;4;5;6;7;8",                               // nine fields
        "123;1;2;3;4;5;A;B;C;D;False;2;31;100;1;",           // two entries promised, one there
        "123;1;2;3;4;5;A;B;C;D;False;-1;",                   // a negative count
        "",
    };
    for (const char* c : cases) EXPECT_FALSE(ParseReadoutReply(c, 0)) << c;
}

TEST(EventInfoReply, TitleZeroTimeDigitsMode) {
    struct Case {
        const char* argument;
        const char* title;
        int zero, digits, mode;
    } cases[] = {
        {"2;2026-06-05;Forest;Spring Cup;36000;1;I;", "Spring Cup:2 (2026-06-05)", 36000, 1, 0},
        {"1;;;Relay;0;0;R;", "Relay:1 ()", 0, 0, 1},
        {"1;;;Score;0;2;O;", "Score:1 ()", 0, 2, 3},
        {"", ": ()", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const EventInfo e = ParseEventInfo(c.argument);
        EXPECT_EQ(e.title, c.title);
        EXPECT_EQ(e.zeroTime, c.zero);
        EXPECT_EQ(e.fractionDigits, c.digits);
        EXPECT_EQ(e.mode, c.mode);
    }
    // The title is cut to 70 characters; 100 x's plus the other parts would be longer.
    EXPECT_EQ(ParseEventInfo("1;d;p;" + std::string(100, 'x') + ";0;0;I;").title.size(), 70u);
}

// Zero-padded address parts lose their leading zeros, so 001 becomes 1, and names are kept as
// given.
TEST(ServerAddressText, MaskedAndPlain) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    } cases[] = {
        {"192.168.001.010:6001", "192.168.1.10", 6001},
        {"127.000.000.001:6001", "127.0.0.1", 6001},
        {"localhost:7000", "localhost", 7000},
        {"10.0.0.5:65535", "10.0.0.5", 65535},
    };
    for (const auto& c : cases) {
        const auto a = ParseServerAddress(c.text);
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(a->host, c.host);
        EXPECT_EQ(a->port, c.port);
    }
    // The text is refused if it has no port, an empty host, an empty port, a port of 0 or above
    // 65535, or a port with non-digits.
    for (const char* bad : {"127.0.0.1", ":6001", "host:", "host:0", "host:70000", "host:60x1"})
        EXPECT_FALSE(ParseServerAddress(bad)) << bad;
}

}  // namespace
}  // namespace orv::test
