// The readout journal through the dispatcher and the secretariat's desk on a real event
// database: every readout journalled with its outcome, the same readout recognised (and
// nothing corrected after it undone), other data kept apart as a conflict, undo, assignment
// of an unknown card, conflict decisions, and the table refusing changes.
#include <gtest/gtest.h>

#include "event_fixture.h"
#include "orvalis/db/db_error.h"
#include "orvalis/server/dispatcher.h"
#include "orvalis/server/readout_corrections.h"
#include "orvalis/server/readout_intake.h"
#include "orvalis/server/result_snapshot.h"

namespace orv {
namespace {

// Runner 1 (card 1001, H21, course 31-32-33, start 10:00:00 = 0).
constexpr const char* kClean = "1001;-1;36050;3650000;8;3;31;36100;32;36200;33;36300";
constexpr const char* kOther = "1001;-1;36050;3660000;8;3;31;36100;32;36200;33;36400";
const std::string kWarning = "E \"Card read before with other punches \xE2\x80\x94 see the secretariat\";1001";

class JournalTest : public ::testing::Test {
protected:
    JournalTest() {
        store_ = std::make_unique<ServerStore>(fx_.Dir(), clock_);
        dispatcher_ = std::make_unique<Dispatcher>(*store_, settings_, store_->RaceContextOf(1), clock_,
                                                   [this](const std::string& l) { log_.push_back(l); });
        dispatcher_->SetPeer("192.168.1.20/51234");
        dispatcher_->Handle("n Finish 1");
        dispatcher_->Handle("si");
    }
    std::string Read(const std::string& fields) {
        last_ = dispatcher_->Handle("s " + fields);
        return last_.lines.empty() ? std::string("<none>") : last_.lines.back();
    }
    std::string Ask(const std::string& line) { return dispatcher_->Handle(line).lines.back(); }
    int64_t Col(int number, const std::string& col) {
        return fx_.QueryInt("SELECT " + col + " FROM Result WHERE eday=1 AND number=" + std::to_string(number));
    }
    std::vector<JournalEntry> All() { return store_->Journal().List({}); }  // newest first
    JournalEntry Newest() { return All().at(0); }
    ReadoutDesk Desk() { return ReadoutDesk(*store_, settings_, clock_, "desk"); }
    void At(int h, int m, int s) { clock_.Set(LocalDateTime{2026, 6, 1, h, m, s, 0}); }

    test::ServerEventFixture fx_;
    FixedClock clock_{LocalDateTime{2026, 6, 1, 11, 42, 10, 0}};
    ServerSettings settings_;
    std::unique_ptr<ServerStore> store_;
    std::unique_ptr<Dispatcher> dispatcher_;
    DispatchResult last_;
    std::vector<std::string> log_;
};

TEST_F(JournalTest, EveryReadoutIsJournalledWithItsOutcome) {
    const struct {
        const char* fields;
        JournalAction action;
        const char* reason;
        int number;  // 0: no runner
    } cases[] = {
        {kClean, JournalAction::Stored, "", 1},
        {"9999;-1;0;3650000;8;1;31;36100", JournalAction::Refused, "Wrong chip nr", 0},
        {"1002;-1;0;-1;8;2;31;36100;32;36200", JournalAction::Refused, "No Finish Time", 2},
        {"1007;-1;0;3650000;8;0", JournalAction::Refused, "No result record", 7},
        {"1005;-1;0;3650000;8;0", JournalAction::Refused, "No Start Time", 5},
        {"1003;-1;0;3650000;8", JournalAction::Refused, "Wrong parameters", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        Read(c.fields);
        const JournalEntry e = Newest();
        EXPECT_EQ(e.raw, c.fields);
        EXPECT_EQ(e.action, c.action);
        EXPECT_EQ(e.reason, c.reason);
        EXPECT_EQ(e.runnerId.has_value(), c.number != 0);
        if (c.number) {
            EXPECT_EQ(e.number, c.number);
        }
        EXPECT_EQ(e.station, "Finish 1");
        EXPECT_EQ(e.address, "192.168.1.20/51234");
        EXPECT_EQ(e.eday, 1);
        EXPECT_EQ(FormatDateTime(e.received), "2026-06-01 11:42:10");
    }
    EXPECT_EQ(All().size(), std::size(cases));
    // A readout the server cannot read at all is answered "ERR" and still journalled.
    std::string many = "1004;-1;0;3650000;8;112";
    for (int i = 0; i < 112; ++i) many += ";31;36100";
    EXPECT_EQ(Read(many), "ERR");
    EXPECT_EQ(Newest().action, JournalAction::Failed);
    EXPECT_NE(Newest().reason.find("too many punches"), std::string::npos);
    EXPECT_EQ(Newest().chipnr, "1004");
}

TEST_F(JournalTest, ReadoutOverAResultEnteredByHandReplacesIt) {
    fx_.Exec("UPDATE Result SET finishtime=70000, time=70000, totaltime=70000, status=0 WHERE eday=1 AND number=1");
    Read(kClean);
    EXPECT_EQ(Newest().action, JournalAction::Replaced);
    EXPECT_EQ(DecodeSnapshot(Newest().before)->finish, 70000);
    EXPECT_EQ(Col(1, "finishtime"), 50000);
}

// The secretariat's corrections after a readout survive the same readout coming again
// (a second read of the card, a resend after a crash, a replay from memory or a file).
TEST_F(JournalTest, SameReadoutChangesNothingCorrectedAfterIt) {
    const std::string first = Read(kClean);
    ASSERT_EQ(first.rfind("S 1001;", 0), 0u) << first;
    const int64_t firstId = Newest().id;
    const struct {
        const char* correction;
        const char* column;
        int64_t value;
        const char* total;  // in the reply to the same readout
    } cases[] = {
        {"b 1;6000;SET", "penalty", 6000, "56000"},
        {"t 1;60000", "finishtime", 60000, "66000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.correction);
        Ask(c.correction);
        At(12, 5, 0);
        const std::string again = Read(kClean);
        EXPECT_EQ(Col(1, c.column), c.value);
        EXPECT_TRUE(last_.notification.empty());
        // The stored result as it is now, with the note of the first reading at the end.
        EXPECT_EQ(again.rfind(std::string("S 1001;3600000;") + std::to_string(3600000 + Col(1, "finishtime")) + ";" +
                                  c.total + ";",
                              0),
                  0u)
            << again;
        EXPECT_TRUE(again.ends_with(";400;Already read at 11:42:10;")) << again;
        EXPECT_EQ(Newest().action, JournalAction::Reread);
        EXPECT_EQ(Newest().refId, firstId);
    }
    EXPECT_EQ(Col(1, "penalty"), 6000);
}

TEST_F(JournalTest, OtherDataIsAnOpenConflictAndOverwritesNothing) {
    Read(kClean);
    const int64_t firstId = Newest().id;
    for (int i = 0; i < 2; ++i) {  // the same conflicting readout twice: one conflict
        EXPECT_EQ(Read(kOther), kWarning);
        EXPECT_TRUE(last_.notification.empty());
        EXPECT_FALSE(last_.close);
        EXPECT_EQ(Col(1, "finishtime"), 50000);
        EXPECT_EQ(Col(1, "c_3_time"), 3630000);
    }
    JournalFilter open;
    open.openConflictsOnly = true;
    const auto conflicts = store_->Journal().List(open);
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].refId, firstId);
    EXPECT_EQ(conflicts[0].raw, kOther);
    EXPECT_EQ(Newest().action, JournalAction::Reread);
    EXPECT_EQ(Newest().refId, conflicts[0].id);
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find("open conflict " + std::to_string(conflicts[0].id)), std::string::npos) << log_.back();
}

TEST_F(JournalTest, TakingTheNewReadoutEvaluatesItAsIfTheOldNeverCame) {
    Read("1001;-1;36050;3650000;8;2;31;36100;33;36300");  // mispunch: status 4
    ASSERT_EQ(Col(1, "status"), 4);
    Read(kOther);
    const int64_t conflict = Newest().id;
    const CorrectionResult r = Desk().TakeNew(conflict);
    EXPECT_EQ(Col(1, "status"), 0);  // the old readout's mispunch does not stand over the new one
    EXPECT_EQ(Col(1, "finishtime"), 60000);
    EXPECT_EQ(r.notification, "Z 1;60000;-2;0");
    EXPECT_EQ(store_->Journal().Find(r.journalId)->action, JournalAction::Taken);
    EXPECT_THROW(Desk().TakeNew(conflict), CorrectionError);
    EXPECT_THROW(Desk().KeepOld(conflict), CorrectionError);
    // The taken readout is now the one a re-read is compared with.
    EXPECT_EQ(Read(kOther).substr(0, 7), "S 1001;");
    EXPECT_EQ(Read(kClean), kWarning);
}

TEST_F(JournalTest, KeepingTheOldResultClosesTheConflict) {
    Read(kClean);
    Read(kOther);
    const int64_t conflict = Newest().id;
    const CorrectionResult r = Desk().KeepOld(conflict);
    EXPECT_TRUE(r.notification.empty());
    EXPECT_EQ(Col(1, "finishtime"), 50000);
    JournalFilter open;
    open.openConflictsOnly = true;
    EXPECT_TRUE(store_->Journal().List(open).empty());
}

TEST_F(JournalTest, UndoRestoresTheRowAsItWasBeforeTheReadout) {
    fx_.Exec("UPDATE Result SET penalty=9000 WHERE eday=1 AND number=1");
    const ResultSnapshot before = *store_->Snapshot(fx_.QueryInt("SELECT id FROM Result WHERE eday=1 AND number=1"));
    Read(kClean);
    const int64_t readout = Newest().id;
    Ask("b 1;3000;SET");  // a correction after the readout goes with it
    const CorrectionResult r = Desk().Undo(readout);
    EXPECT_EQ(*store_->Snapshot(fx_.QueryInt("SELECT id FROM Result WHERE eday=1 AND number=1")), before);
    EXPECT_EQ(Col(1, "penalty"), 9000);
    EXPECT_EQ(Col(1, "c_1_status"), 9);
    EXPECT_EQ(r.notification, "Z 1;-1;-2;9");
    const JournalEntry undo = *store_->Journal().Find(r.journalId);
    EXPECT_EQ(undo.action, JournalAction::Undo);
    EXPECT_EQ(undo.refId, readout);
    EXPECT_EQ(undo.station, "desk");
    EXPECT_EQ(DecodeSnapshot(undo.before)->penalty, 3000);
    EXPECT_THROW(Desk().Undo(readout), CorrectionError);
    // An undone readout sent again is not put back: the station is sent to the secretariat.
    EXPECT_EQ(Read(kClean), kWarning);
    EXPECT_EQ(Col(1, "finishtime"), -1);
}

TEST_F(JournalTest, OnlyTheNewestReadoutOfAResultCanBeUndone) {
    Read(kClean);
    const int64_t old = Newest().id;
    Read(kOther);
    const CorrectionResult taken = Desk().TakeNew(Newest().id);
    EXPECT_THROW(Desk().Undo(old), CorrectionError);
    Desk().Undo(taken.journalId);  // back to the first readout's result
    EXPECT_EQ(Col(1, "finishtime"), 50000);
    EXPECT_EQ(Read(kClean).substr(0, 7), "S 1001;");
    for (int64_t id : {Newest().id, int64_t{9999}})  // a re-read changed nothing; no such entry
        EXPECT_THROW(Desk().Undo(id), CorrectionError) << id;
}

TEST_F(JournalTest, UnknownCardAssignedToARunnerIsEvaluatedForHim) {
    EXPECT_EQ(Read("7777;-1;36050;3650000;8;3;31;36100;32;36200;33;36300"), "E \"Wrong chip nr\";7777");
    const int64_t refused = Newest().id;
    const CorrectionResult r = Desk().Assign(refused, 1);
    EXPECT_EQ(r.notification, "Z 1;50000;-2;0");
    EXPECT_EQ(Col(1, "finishtime"), 50000);
    EXPECT_EQ(Col(1, "c_3_nr"), 33);
    const JournalEntry e = *store_->Journal().Find(r.journalId);
    EXPECT_EQ(e.action, JournalAction::Assigned);
    EXPECT_EQ(e.refId, refused);
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(store_->Journal().CurrentReadout(*e.resultId)->id, e.id);
    const struct {
        int64_t id;
        int number;
        const char* why;
    } cases[] = {
        {refused, 3, "is assigned already"},
        {r.journalId, 3, "was not refused"},
    };
    for (const auto& c : cases) {
        try {
            Desk().Assign(c.id, c.number);
            ADD_FAILURE() << "assigned " << c.id;
        } catch (const CorrectionError& x) {
            EXPECT_NE(std::string(x.what()).find(c.why), std::string::npos) << x.what();
        }
    }
    // A runner with a result from a readout does not get a second one this way.
    Read("8888;-1;36050;3650000;8;0");
    EXPECT_THROW(Desk().Assign(Newest().id, 1), CorrectionError);
    // An assignment the evaluation refuses leaves nothing behind.
    Read("8889;-1;36050;-1;8;0");
    const size_t entries = All().size();
    EXPECT_THROW(Desk().Assign(Newest().id, 3), CorrectionError);
    EXPECT_EQ(All().size(), entries);
}

TEST_F(JournalTest, TheJournalRefusesChangesAndDeletions) {
    Read(kClean);
    EXPECT_THROW(fx_.Exec("UPDATE ReadoutJournal SET action='refused'"), DbError);
    EXPECT_THROW(fx_.Exec("DELETE FROM ReadoutJournal"), DbError);
    EXPECT_EQ(fx_.QueryInt("SELECT COUNT(*) FROM ReadoutJournal WHERE action='stored'"), 1);
}

TEST(ResultSnapshotText, RoundTripAndRefusals) {
    ResultSnapshot s{3605000, 0, 50000, 50000, 400050000, 300, 4, {{31, 3610000, 1}, {32, -100, 3}}};
    EXPECT_EQ(EncodeSnapshot(s), "3605000;0;50000;50000;400050000;300;4;2;31;3610000;1;32;-100;3");
    EXPECT_EQ(DecodeSnapshot(EncodeSnapshot(s)), s);
    EXPECT_EQ(DecodeSnapshot(EncodeSnapshot(ResultSnapshot{})), ResultSnapshot{});
    for (const char* bad : {"", "1;2;3", "0;0;0;0;0;0;0;2;31;1;1", "0;0;0;0;0;0;0;x", "0;0;0;0;0;0;0;-1"})
        EXPECT_FALSE(DecodeSnapshot(bad)) << bad;
}

}  // namespace
}  // namespace orv
