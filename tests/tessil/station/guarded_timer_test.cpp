// The guarded timer: a wait that comes due after its owner is gone, or a handed-out callback
// called then, does nothing; while the owner lives both run as armed.
#include <gtest/gtest.h>

#include <memory>

#include "station_harness.h"
#include "tessil/station/guarded_timer.h"

namespace orv::test {
namespace {

TEST(GuardedTimer, DropsWhatComesDueAfterItsOwner) {
    FakeTimer timer;
    std::vector<int> ran;
    std::function<void(int)> handedOut;
    {
        auto owner = std::make_unique<GuardedTimer>(timer);
        owner->After(100, [&] { ran.push_back(1); });
        handedOut = owner->Guard([&](int v) { ran.push_back(v); });
        ASSERT_TRUE(timer.RunOne());
        handedOut(2);
        EXPECT_EQ(ran, (std::vector<int>{1, 2}));
        owner->After(200, [&] { ran.push_back(3); });
        owner.reset();
    }
    EXPECT_TRUE(timer.RunOne());  // the wait still comes due, and does nothing
    handedOut(4);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(timer.waits, (std::vector<int>{100, 200}));
}

}  // namespace
}  // namespace orv::test
