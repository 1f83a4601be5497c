// The change log and its watch: which committed changes become notifications, in what form,
// and how the gate drops the echo of a change the server announced itself.
#include <gtest/gtest.h>

#include "common/clock.h"
#include "event_fixture.h"
#include "orvalis/db/event_database.h"
#include "orvalis/server/change_watcher.h"
#include "orvalis/server/notification_gate.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

// Each case commits its SQL through the fixture's connection (another connection than the
// watcher's, as another program would) and expects the notifications of the next poll.
TEST(ChangeWatcher, CommittedChangesBecomeNotifications) {
    struct Case {
        const char* what;
        const char* sql;
        Lines lines;
    } cases[] = {
        {"a finish entered", "UPDATE Result SET finishtime=30000, time=30000, totaltime=30000, status=0 "
                             "WHERE number=1 AND eday=1",
         {"Z 1;30000;-2;0"}},
        {"a status set", "UPDATE Result SET totaltime=300000000, status=3 WHERE number=2 AND eday=1",
         {"Z 2;0;-2;3"}},
        {"a start changed", "UPDATE Result SET starttime=6500 WHERE number=6 AND eday=1", {"Z 6;6500;-3;0"}},
        {"start and result in one look, in the order made",
         "UPDATE Result SET starttime=100 WHERE number=5 AND eday=1; "
         "UPDATE Result SET totaltime=400000000, status=4 WHERE number=4 AND eday=1",
         {"Z 5;100;-3;0", "Z 4;0;-2;4"}},
        {"two changes of one row give its state now, once",
         "UPDATE Result SET totaltime=20000, status=0 WHERE number=1 AND eday=1; "
         "UPDATE Result SET totaltime=25000 WHERE number=1 AND eday=1",
         {"Z 1;25000;-2;0"}},
        {"a class change", "UPDATE Result SET \"class\"='D21' WHERE number=3 AND eday=1", {"Z 3;-1;-2;6"}},
        {"a stored place is no change", "UPDATE Result SET place=4 WHERE eday=1", {}},
        {"the same values again are no change", "UPDATE Result SET status=status WHERE eday=1", {}},
        {"another race is not this server's", "UPDATE Result SET totaltime=1000, status=0 WHERE eday=2", {}},
    };
    for (const Case& c : cases) {
        test::ServerEventFixture fx;
        ChangeWatcher watcher(ConnectResultsDatabase(fx.Dir()), 1, SystemClock::Instance());
        EXPECT_TRUE(watcher.Poll().empty()) << c.what;
        fx.Exec(c.sql);
        EXPECT_EQ(watcher.Poll(), c.lines) << c.what;
        EXPECT_TRUE(watcher.Poll().empty()) << c.what << ": each change once";
    }
}

// Without a data server watching, nothing is logged: preparing or drawing an event pays nothing.
TEST(ChangeWatcher, LogsOnlyWhileWatched) {
    test::ServerEventFixture fx;
    auto logged = [&] { return fx.QueryInt("SELECT COUNT(*) FROM ResultChange"); };
    fx.Exec("UPDATE Result SET totaltime=1000, status=0 WHERE number=1 AND eday=1");
    EXPECT_EQ(logged(), 0);
    {
        ChangeWatcher watcher(ConnectResultsDatabase(fx.Dir()), 1, SystemClock::Instance());
        EXPECT_TRUE(watcher.Poll().empty());  // what came before is not news
        fx.Exec("UPDATE Result SET totaltime=2000 WHERE number=1 AND eday=1");
        EXPECT_EQ(logged(), 1);
    }
    fx.Exec("UPDATE Result SET totaltime=3000 WHERE number=1 AND eday=1");
    EXPECT_EQ(logged(), 1);
}

// A registration that ran out (a server that died) stops the logging; a live watcher renews
// its own in time and registers anew when it was cleared meanwhile.
TEST(ChangeWatcher, RegistrationRunsOutAndIsRenewed) {
    test::ServerEventFixture fx;
    FixedClock clock;
    ChangeWatcher watcher(ConnectResultsDatabase(fx.Dir()), 1, clock);
    fx.Exec("UPDATE ChangeWatch SET \"until\"=0");  // as if two minutes passed without renewal
    fx.Exec("UPDATE Result SET totaltime=1000, status=0 WHERE number=1 AND eday=1");
    EXPECT_TRUE(watcher.Poll().empty());
    fx.Exec("DELETE FROM ChangeWatch");
    clock.Advance(ChangeWatcher::kRenewMs);
    EXPECT_TRUE(watcher.Poll().empty());  // renews: registers anew
    fx.Exec("UPDATE Result SET totaltime=2000 WHERE number=1 AND eday=1");
    EXPECT_EQ(watcher.Poll(), Lines{"Z 1;2000;-2;0"});
}

TEST(NotificationGate, DropsTheEchoOfTheOtherRoadOnly) {
    using R = NotificationRoad;
    struct Step {
        int64_t atMs;
        const char* line;
        R road;
        bool admitted;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a readout and its echo from the log", {{0, "Z 1;500;-2;0", R::Direct, true}, {100, "Z 1;500;-2;0", R::ChangeLog, false}}},
        {"the log first, then the worker", {{0, "Z 1;500;-2;0", R::ChangeLog, true}, {10, "Z 1;500;-2;0", R::Direct, false}}},
        {"the same card read twice", {{0, "Z 1;500;-2;0", R::Direct, true}, {50, "Z 1;500;-2;0", R::Direct, true}}},
        {"an echo after the window is news", {{0, "Z 1;500;-2;0", R::Direct, true}, {6000, "Z 1;500;-2;0", R::ChangeLog, true}}},
        {"another value", {{0, "Z 1;500;-2;0", R::Direct, true}, {10, "Z 1;600;-2;0", R::ChangeLog, true}}},
        {"another runner", {{0, "Z 1;500;-2;0", R::Direct, true}, {10, "Z 12;500;-2;0", R::ChangeLog, true}}},
        {"one echo per line",
         {{0, "Z 1;500;-2;0", R::Direct, true}, {10, "Z 1;500;-2;0", R::ChangeLog, false},
          {20, "Z 1;500;-2;0", R::Direct, true}}},
    };
    for (const Case& c : cases) {
        FixedClock clock;
        NotificationGate gate(clock);
        int64_t at = 0;
        for (const Step& s : c.steps) {
            clock.Advance(s.atMs - at);
            at = s.atMs;
            EXPECT_EQ(gate.Admit(s.line, s.road), s.admitted) << c.what << " at " << s.atMs;
        }
    }
}

}  // namespace
}  // namespace orv
