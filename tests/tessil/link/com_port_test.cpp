// The serial port adapter on a pseudo-terminal: bytes arrive as sent, and a device that goes away (the other end
// of the terminal closed, as an unplugged station hangs up) is reported as lost instead of being read forever.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "../../support/qt_spin.h"
#include "tessil/link/qt/com_port.h"

namespace orv::test {
namespace {

TEST(ComPort, StationThatHangsUpIsReportedLost) {
    App();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    ComPort port;
    port.Settings().port = ::ptsname(master);
    port.Settings().receiveMode = ReceiveMode::Raw;
    Bytes received;
    std::string lost;
    int lostCalls = 0;
    port.onReceive = [&](const Bytes& b) { received.insert(received.end(), b.begin(), b.end()); };
    port.onLost = [&](const std::string& why) {
        lost = why;
        ++lostCalls;
        port.Close();  // what the readout station does (it then tries to open the port again)
    };
    port.Open();
    const char bytes[] = {0x02, 0x46, 0x49, 0x03};
    ASSERT_EQ(::write(master, bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
    ASSERT_TRUE(Spin([&] { return received.size() == sizeof bytes; }));
    EXPECT_EQ(received, (Bytes{0x02, 0x46, 0x49, 0x03}));
    ::close(master);
    EXPECT_TRUE(Spin([&] { return lostCalls > 0; })) << "the hang-up was not noticed";
    EXPECT_EQ(lost, "the device hung up");
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace
}  // namespace orv::test
