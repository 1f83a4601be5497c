// The readout flow with a fake server connection: day files, outbox, replies, open course, multi-chip, restart.
#include <gtest/gtest.h>

#include <memory>

#include "flow_fakes.h"
#include "flow_rig.h"
#include "text_dir.h"
#include "test_cards.h"
#include "tessil/flow/readout_flow.h"

namespace orv::test {
namespace {

// The day file name follows the rig's date, 5 June 2026, written as day_month_year; the outbox,
// open-course result and log files in these tests use the same prefix.
const char* kSsd = "5_6_2026_si.ssd";

// Only the open-course (zarn) and multi-chip switches are set; every other FlowSettings field
// keeps its default.
FlowSettings Settings(bool zarn, bool multiChip) {
    FlowSettings s;
    s.zarn = zarn;
    s.multiChip = multiChip;
    return s;
}

// Also keeps the answers, open-course tickets and chip choices the flow shows.
struct FlowRig : ReadoutFlowRig {
    // The clock is fixed at 09:30 on the test day. The observers are hooked up before Open, so
    // anything Open reports is already collected in the three vectors.
    explicit FlowRig(const TextDir& dir, bool zarn = false, bool multiChip = false)
        : ReadoutFlowRig(dir, LocalDateTime{2026, 6, 5, 9, 30, 0, 0}, Settings(zarn, multiChip)) {
        flow->observer.answered = [this](const ResultReply& r) { answered.push_back(r); };
        flow->observer.openCourse = [this](const TResultRecord& r) { openCourse.push_back(r); };
        flow->observer.multiChip = [this](const MultiChipView& v) { chips.push_back(v); };
        flow->Open();
    }

    std::vector<ResultReply> answered;
    std::vector<TResultRecord> openCourse;
    std::vector<MultiChipView> chips;
};

// Card times are in seconds: start 36000 is 10:00:00, finish 39600 is 11:00:00, and the punches
// are 31 at 10:10:00 and 32 at 10:20:00. In the readout line the start and finish become
// hundredths (36000 gives 3600000), the check time is 0, and the punch times stay in seconds.
const TSIKaart kCard = Card(6, 500123, 36000, 39600, {{31, 36600}, {32, 37200}});
const char* kCardLine = "s 500123;3600000;0;3960000;6;2;31;36600;32;37200;";

TEST(ReadoutFlow, CardGoesThroughTheDayFileAndTheOutboxToTheServer) {
    TextDir dir;
    FlowRig r(dir);
    r.transport.Register();
    r.flow->HandleCard(kCard);
    EXPECT_EQ(dir.Read(kSsd), "   0     500123   500123 6 0 ??:??:?? 10:00:00 11:00:00 2  31 10:10:00  32 10:20:00 \n");
    EXPECT_EQ(r.flow->DataMemo(), (std::vector<std::string>{"SI:500123", "F :11:00:00", " 31 10:10:00", " 32 10:20:00"}));
    EXPECT_EQ(r.transport.SentWith("s "), (std::vector<std::string>{kCardLine}));
    EXPECT_NE(dir.Read(Outbox::kFileName).find(kCardLine), std::string::npos);
    EXPECT_EQ(r.flow->Status().waiting, 1u);
    EXPECT_FALSE(r.flow->CanReprint());

    // In the reply, times and the result are in hundredths: 360000 is 3600 s, which is shown as
    // 60:00,0. True marks a rental card, and 2 entries follow as code, time and mark. Mark 1 is
    // shown as "+" and mark 3 as "-". The trailing numbers become the reply's extra leg lengths.
    r.transport.Line("S 500123;3600000;3960000;360000;0;7;Mari;Tamm;H21;Ilves;True;2;31;3660000;1;32;3720000;3;100;200;300;");
    ASSERT_EQ(r.answered.size(), 1u);
    EXPECT_EQ(r.answered[0].extra, (std::vector<int32_t>{100, 200, 300}));
    EXPECT_EQ(r.flow->DataMemo(), (std::vector<std::string>{"Mari Tamm", "H21", "500123\\7", "10:00:00", "11:00:00",
                                                             "<60:00,0>", " 31+ 10:10:00 ", " 32- 10:20:00 "}));
    // The rental flag in the reply is what produces this log line.
    EXPECT_TRUE(r.Logged("!! RENT !!500123"));
    EXPECT_EQ(r.log.back(), " 500123     7    60:00,0 H21 Mari Tamm");
    EXPECT_EQ(r.flow->Status().waiting, 0u);
    // The outbox keeps the readout line only until the server answers it, so it is empty again
    // here.
    EXPECT_EQ(dir.Read(Outbox::kFileName), "");
    // Reprinting needs a server result, so it was false before the reply and is true now.
    EXPECT_TRUE(r.flow->CanReprint());
    EXPECT_EQ(r.flow->LastPrinted()->record.Name, "Mari Tamm");
    EXPECT_EQ(r.flow->LastSent()->CardNumber, 500123);
}

TEST(ReadoutFlow, ImplausibleCardIsNeitherStoredNorSent) {
    TextDir dir;
    FlowRig r(dir);
    r.transport.Register();
    // The first card fails the plausibility check and is logged by number. The second is only
    // shown to be neither written nor sent.
    r.flow->HandleCard(Card(5, 500000, 1800, 3600));
    r.flow->HandleCard(Card(8, 16777215, 36000, 39600));
    EXPECT_EQ(dir.Read(kSsd), "");
    EXPECT_TRUE(r.transport.SentWith("s ").empty());
    EXPECT_TRUE(r.Logged("Card number 500000 is not valid"));
}

TEST(ReadoutFlow, AutoSendCardKindIsWarnedAndStillHandled) {
    TextDir dir;
    FlowRig r(dir);
    r.transport.Register();
    // Card kind 0 gets the auto-send warning, but the card is still sent like any other.
    r.flow->HandleCard(Card(0, 123456, 36000, 39600));
    EXPECT_TRUE(r.Logged("WARNING! SIMaster Auto send is enabled! "));
    EXPECT_EQ(r.transport.SentWith("s 123456;").size(), 1u);
}

TEST(ReadoutFlow, OpenCourseCardsWithAStartAreWrittenLocally) {
    TextDir dir;
    FlowRig r(dir, /*zarn=*/true);
    // The open-course switch is on, so a card with a start is settled locally from the zero time:
    // 11:00:00 minus 10:00:00 gives the 01:00:00 result.
    r.transport.Register();  // zero time 10:00:00
    r.flow->HandleCard(Card(6, 500124, 36000, 39600, {{31, 36600}}));
    // Unlike a server readout, a locally settled open-course card can be reprinted at once.
    EXPECT_TRUE(r.flow->CanReprint());
    r.flow->HandleCard(Card(6, 500125, NoTime, 39600, {{31, 36600}}));
    EXPECT_EQ(dir.Read("5_6_2026_zarn_result.txt"),
              "0;500124;Open;Course;-;OC;01:00:00;?;0;10:00:00;31;?;10:10:00;11:00:00;\n");
    EXPECT_TRUE(r.Logged(" 500124 -----   01:00:00 Avatud rada"));
    ASSERT_EQ(r.openCourse.size(), 1u);
    EXPECT_EQ(r.openCourse[0].Name, "OpenCourse");
    EXPECT_TRUE(r.transport.SentWith("s 500124;").empty());
    EXPECT_EQ(r.transport.SentWith("s 500125;").size(), 1u);  // no start: the server decides
}

TEST(ReadoutFlow, MultiChipCollectsUpToFiveChipsAndSendsOneReadout) {
    TextDir dir;
    FlowRig r(dir, false, /*multiChip=*/true);
    // The event information gives zero time 32400, that is 09:00:00. It is taken from the
    // registration reply before any card is read.
    r.transport.Register("I 1;2026-06-05;Forest;Spring Cup;32400;1;I;");  // zero time 09:00:00
    r.flow->HandleCard(Card(6, 500300, 36000, NoTime, {{31, 36600}, {33, 37800}}));
    r.flow->HandleCard(Card(6, 500200, 35940, 39600, {{32, 37200}}));
    // Reading a chip that is already in the list is refused, and the chip is not added a second
    // time.
    r.flow->HandleCard(Card(6, 500300, 36000, NoTime));
    EXPECT_EQ(r.chips.back().message, "SI already readed");
    for (int32_t n : {500400, 500500, 500600}) r.flow->HandleCard(Card(6, n, NoTime, NoTime));
    // A sixth chip is refused, and the list stays at five.
    r.flow->HandleCard(Card(6, 500700, NoTime, NoTime));
    EXPECT_EQ(r.chips.back().message, "Max chips reached");
    EXPECT_EQ(r.chips.back().cards.size(), 5u);
    EXPECT_TRUE(r.chips.back().sendEnabled);
    EXPECT_EQ(r.flow->DataMemo().front(), "==SI= * ====");
    EXPECT_EQ(r.flow->DataMemo().back(), "nr #= 3");
    // Nothing is stored or sent until MultiChipSend is called.
    EXPECT_TRUE(r.transport.SentWith("s ").empty());
    EXPECT_EQ(dir.Read(kSsd), "");

    r.flow->MultiChipSend();
    // Smallest card, earliest start 09:59:00, latest finish 11:00:00, kind 6, punches by time.
    EXPECT_EQ(r.transport.SentWith("s "),
              (std::vector<std::string>{"s 500200;3594000;0;3960000;6;3;31;36600;32;37200;33;37800;"}));
    // The merged readout is written to the day file once, under the smallest card number 500200;
    // only the first 56 characters are compared here.
    EXPECT_EQ(dir.Read(kSsd).substr(0, 56), "   0     500200   500200 6 0 09:59:00 09:59:00 11:00:00 ");
    // After sending, the list can no longer be sent until new chips are read.
    EXPECT_FALSE(r.chips.back().sendEnabled);
    r.flow->HandleCard(Card(6, 500300, 36000, NoTime));  // a new runner may use the same chip again
    EXPECT_EQ(r.chips.back().cards, (std::vector<int32_t>{500300}));
    r.flow->MultiChipClear();
    EXPECT_TRUE(r.chips.back().cards.empty());
}

// The second card has no punches, so its line ends with a count of 0. Both lines are kept in the
// outbox and survive the run being dropped without Close.
TEST(ReadoutFlow, ReadoutsOfACrashedRunAreSentAfterTheRestart) {
    TextDir dir;
    {
        FlowRig r(dir);
        r.transport.Refuse();  // the server is down
        r.flow->HandleCard(kCard);
        r.flow->HandleCard(Card(6, 500124, 36000, 39600));
        EXPECT_TRUE(r.Logged("2 readout(s) wait for the server"));
    }  // gone without Close, as after a crash
    FlowRig again(dir);
    EXPECT_TRUE(again.Logged("2 readout(s) from before wait for the server"));
    // After the restart the waiting count is reported only as two readouts from before, not as
    // one.
    EXPECT_FALSE(again.Logged("1 readout(s) wait for the server"));
    again.transport.Register();
    EXPECT_EQ(again.transport.SentWith("s "),
              (std::vector<std::string>{kCardLine, "s 500124;3600000;0;3960000;6;0;"}));
    again.transport.Line("S 500123;3600000;3960000;360000;0;7;Mari;Tamm;H21;Ilves;False;0;");
    EXPECT_EQ(again.flow->Status().waiting, 1u);
}

// The window closed and opened again in the same run takes its outbox up again (it holds the folder's lock).
TEST(ReadoutFlow, ReopenTakesTheOutboxUpAgain) {
    // Close followed by Open in the same run must pick up the outbox again and not fail on its own
    // lock.
    TextDir dir;
    FlowRig r(dir);
    r.transport.Refuse();
    r.flow->HandleCard(kCard);
    r.flow->Close();
    EXPECT_NO_THROW(r.flow->Open());
    EXPECT_TRUE(r.Logged("1 readout(s) from before wait for the server"));
}

TEST(ReadoutFlow, CloseSavesTheLogNewestFirstAndOpenLoadsIt) {
    TextDir dir;
    {
        FlowRig r(dir);
        r.flow->AddLog("first");
        r.flow->AddLog("second");
        r.flow->Close();
    }
    const std::string saved = dir.Read("5_6_2026_si.log");
    // The saved file lists the newest entry first.
    EXPECT_LT(saved.find("second"), saved.find("first"));
    FlowRig again(dir);
    const auto& log = again.flow->Log();
    // Open may add its own entries to the log, so only a lower bound on its size is checked. The
    // loaded log has "first" before "second", the reverse of the file.
    ASSERT_GE(log.size(), 2u);
    EXPECT_LT(std::find(log.begin(), log.end(), "first"), std::find(log.begin(), log.end(), "second"));
}

}  // namespace
}  // namespace orv::test
