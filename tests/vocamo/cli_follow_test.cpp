// vocamo-cli board --follow against orvalis-cli serve, both as real processes: a server told
// --push off is said to send no live updates; a full server turns the push connection away
// ("server full"), and once it gets through the board is loaded again, so a readout made
// meanwhile shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../tessil/cli/child_process.h"
#include "event_fixture.h"
#include "line_client.h"

namespace orv {
namespace {

using test::ChildProcess;

std::string Bin(const std::string& name) {
    const char* bin = std::getenv("ORV_BIN_DIR");
    return std::string(bin ? bin : ".") + "/" + name;
}

class CliFollow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"orvalis-cli", "vocamo-cli"})
            if (!std::filesystem::exists(Bin(p))) GTEST_SKIP() << p << " not built";
    }
    // Starts the server with the options; its port.
    int Serve(const std::vector<std::string>& options) {
        std::vector<std::string> args{Bin("orvalis-cli"), "serve", fx_.Dir(), "--port", "0", "--address", "127.0.0.1"};
        args.insert(args.end(), options.begin(), options.end());
        server_.Start(args);
        const std::string ready = server_.WaitForText("listening on 127.0.0.1:");
        return ready.empty() ? 0 : std::atoi(ready.c_str() + ready.find("127.0.0.1:") + 10);
    }
    // The board of H21, following; what it writes on both streams.
    void Follow(int port) {
        board_.Start({"/bin/sh", "-c",
                      "exec '" + Bin("vocamo-cli") + "' board --server 127.0.0.1:" + std::to_string(port) +
                          " --class H21 --language en --follow 2>&1"});
    }
    void TearDown() override {
        board_.Kill(SIGKILL);
        server_.Kill(SIGKILL);
    }

    test::ServerEventFixture fx_;
    ChildProcess server_, board_;
};

TEST_F(CliFollow, ServerWithoutPushSaysSo) {
    const int port = Serve({"--push", "off"});
    ASSERT_NE(port, 0);
    Follow(port);
    EXPECT_NE(board_.WaitForText("The server sends no live updates"), "");
    EXPECT_NE(server_.WaitForText("asked for pushes, but pushing is off"), "");
}

TEST_F(CliFollow, PushConnectionThroughAfterAFullServerReloadsTheBoard) {
    const int port = Serve({"--max-clients", "2"});
    ASSERT_NE(port, 0);
    test::LineClient station(port);
    ASSERT_EQ(station.ReadLine(), "O*V Welcome to ResultService");
    ASSERT_EQ(station.Ask("si"), "OK");
    Follow(port);
    ASSERT_NE(board_.WaitForText("push connection: server full"), "");
    EXPECT_NE(server_.WaitForText("server full, 2 clients connected"), "");
    EXPECT_FALSE(board_.HasLine("00:08:20"));
    EXPECT_EQ(station.Ask("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300").substr(0, 7), "S 1001;");
    station.Send("quit");
    ASSERT_NE(board_.WaitForText("push connection reopened, class reloaded"), "");
    EXPECT_NE(board_.WaitForText("00:08:20"), "");
}

}  // namespace
}  // namespace orv
