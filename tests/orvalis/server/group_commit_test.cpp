// The shared writer: concurrent read-modify-writes are never lost, and a failing request
// leaves the others' work committed.
#include "orvalis/server/group_commit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "event_fixture.h"

namespace orv {
namespace {

TEST(GroupCommit, ConcurrentReadModifyWritesAreSerialised) {
    test::EventFixture fx;
    GroupCommit writer(fx.Dir(), SystemClock::Instance(), 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                writer.Run([](ServerStore& st) {
                    auto r = st.ResultByNumber(1, 1);
                    st.SavePenalty(r->id, r->penalty + 1, r->totaltime);
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(fx.QueryInt("SELECT penalty FROM Result WHERE eday=1 AND number=1"), 200);
}

TEST(GroupCommit, AFailingRequestIsRolledBackAlone) {
    test::EventFixture fx;
    GroupCommit writer(fx.Dir(), SystemClock::Instance());
    std::thread other([&] {
        for (int i = 0; i < 20; ++i)
            writer.Run([](ServerStore& st) {
                auto r = st.ResultByNumber(1, 2);
                st.SavePenalty(r->id, r->penalty + 1, r->totaltime);
            });
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_THROW(writer.Run([](ServerStore& st) {
            auto r = st.ResultByNumber(1, 1);
            st.SavePenalty(r->id, 999, r->totaltime);
            throw std::runtime_error("failed after writing");
        }),
                     std::runtime_error);
    }
    other.join();
    EXPECT_EQ(fx.QueryInt("SELECT penalty FROM Result WHERE eday=1 AND number=1"), 0);
    EXPECT_EQ(fx.QueryInt("SELECT penalty FROM Result WHERE eday=1 AND number=2"), 20);
}

}  // namespace
}  // namespace orv
