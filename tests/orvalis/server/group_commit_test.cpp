// The shared writer: concurrent read-modify-writes are never lost, and a failing request
// leaves the others' work committed.
#include "orvalis/server/group_commit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "event_fixture.h"
#include "orvalis/server/dispatcher.h"

namespace orv {
namespace {

// Eight threads each run 25 increments of runner 1's race-1 penalty, 200 in all, starting from the
// 0 the fixture stores. A final value of 200 shows that no increment read a value another request
// had already replaced.
TEST(GroupCommit, ConcurrentReadModifyWritesAreSerialised) {
    test::ServerEventFixture fx;
    GroupCommit writer(fx.Dir(), SystemClock::Instance(), 30000, 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                writer.Run([](ServerStore& st) {
                    auto r = st.ResultByNumber(1, 1);
                    st.SavePenalty(r->id, r->penalty + 1, r->totaltime, r->status);
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(fx.QueryInt("SELECT penalty FROM Result WHERE eday=1 AND number=1"), 200);
}

// Runner 2's increments run on another thread while each of this thread's 20 requests writes 999
// to runner 1 and then throws. The exception reaches the caller, runner 1 stays at 0 and runner 2
// reaches 20, so only the throwing request's writes are undone.
TEST(GroupCommit, AFailingRequestIsRolledBackAlone) {
    test::ServerEventFixture fx;
    GroupCommit writer(fx.Dir(), SystemClock::Instance());
    std::thread other([&] {
        for (int i = 0; i < 20; ++i)
            writer.Run([](ServerStore& st) {
                auto r = st.ResultByNumber(1, 2);
                st.SavePenalty(r->id, r->penalty + 1, r->totaltime, r->status);
            });
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_THROW(writer.Run([](ServerStore& st) {
            auto r = st.ResultByNumber(1, 1);
            st.SavePenalty(r->id, 999, r->totaltime, r->status);
            throw std::runtime_error("failed after writing");
        }),
                     std::runtime_error);
    }
    other.join();
    EXPECT_EQ(fx.QueryInt("SELECT penalty FROM Result WHERE eday=1 AND number=1"), 0);
    EXPECT_EQ(fx.QueryInt("SELECT penalty FROM Result WHERE eday=1 AND number=2"), 20);
}

// Another connection (the secretariat's own window, an import) holds the write lock.
class BusyDatabase : public ::testing::Test {
protected:
    // Each call builds a new writer, store and dispatcher with the same wait, copied into the
    // settings too. It sends runner 1001's readout with three punches, keeps the whole result in
    // last_ and returns its last line.
    std::string Readout(int lockWaitMs) {
        settings_.lockWaitMs = lockWaitMs;
        GroupCommit writer(fx_.Dir(), SystemClock::Instance(), lockWaitMs);
        ServerStore store(fx_.Dir(), SystemClock::Instance(), lockWaitMs);
        Dispatcher d(store, settings_, store.RaceContextOf(1), SystemClock::Instance(),
                     [this](const std::string& l) { log_.push_back(l); }, &writer);
        last_ = d.Handle("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300");
        return last_.lines.back();
    }
    // Holds the lock from another connection for ms, then lets go.
    std::thread HoldLock(int ms) {
        // The immediate transaction starts on the calling thread, so the lock is already held when
        // HoldLock returns. The shared_ptr keeps the connection alive inside the thread until it
        // commits after ms.
        auto db = std::make_shared<Database>(fx_.Dir() + "/results.abs");
        db->Exec("BEGIN IMMEDIATE");
        return std::thread([db, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            db->Exec("COMMIT");
        });
    }

    test::ServerEventFixture fx_;
    ServerSettings settings_;
    DispatchResult last_;
    std::vector<std::string> log_;
};

// The lock is held for 3.5 s against an 8 s wait, so the readout waits it out and stores status 0
// in place of the fixture's 9.
TEST_F(BusyDatabase, ReadoutWaitsForALockHeldSeveralSeconds) {
    std::thread holder = HoldLock(3500);
    EXPECT_EQ(Readout(8000).substr(0, 7), "S 1001;");
    holder.join();
    EXPECT_EQ(fx_.QueryInt("SELECT status FROM Result WHERE eday=1 AND number=1"), 0);
}

// With 1.5 s held against a 300 ms wait, the station gets the busy error but stays connected.
// Status stays 9, and once the holder has committed the same readout succeeds.
TEST_F(BusyDatabase, ALockHeldBeyondTheWaitGivesAnErrorAndKeepsTheStation) {
    std::thread holder = HoldLock(1500);
    EXPECT_EQ(Readout(300), "E \"Database busy\";1001");
    EXPECT_FALSE(last_.close);
    EXPECT_TRUE(last_.notification.empty());
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back().rfind("Database busy for 300 ms, nothing stored: ", 0), 0u) << log_.back();
    holder.join();
    EXPECT_EQ(fx_.QueryInt("SELECT status FROM Result WHERE eday=1 AND number=1"), 9);
    EXPECT_EQ(Readout(300).substr(0, 7), "S 1001;");
}

// The busy answer for 1004 is not journalled at once: the count is still 0 after the lock is gone.
// It appears as failed, ahead of 1001's stored entry, only when the next readout is handled.
TEST_F(BusyDatabase, AReadoutAnsweredBusyIsJournalledWithTheNextOne) {
    GroupCommit writer(fx_.Dir(), SystemClock::Instance(), 300);
    ServerStore store(fx_.Dir(), SystemClock::Instance(), 300);
    settings_.lockWaitMs = 300;
    Dispatcher d(store, settings_, store.RaceContextOf(1), SystemClock::Instance(), {}, &writer);
    std::thread holder = HoldLock(1500);
    EXPECT_EQ(d.Handle("s 1004;-1;0;3650000;8;0").lines.back(), "E \"Database busy\";1004");
    holder.join();
    EXPECT_EQ(fx_.QueryInt("SELECT COUNT(*) FROM ReadoutJournal"), 0);
    EXPECT_EQ(d.Handle("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300").lines.back().substr(0, 7), "S 1001;");
    EXPECT_EQ(fx_.QueryText("SELECT group_concat(chipnr || ' ' || action || ' ' || reason, ', ') FROM ReadoutJournal"),
              "1004 failed Database busy, 1001 stored ");
}

}  // namespace
}  // namespace orv
