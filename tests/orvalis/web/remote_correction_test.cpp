// A hand correction made by another program while the data server runs: orvalis-cli result in
// its own process changes a result, and the web service's result stream and a speaker board
// following its pushes (vocamo-cli board --follow) both show the new result and places.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../support/child_process.h"
#include "../../support/run_command.h"
#include "common/json_quote.h"
#include "event_fixture.h"
#include "http_client.h"
#include "line_client.h"
#include "serve_process.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class RemoteCorrection : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::ServeProcess::CliPath().empty()) GTEST_SKIP() << "orvalis-cli not built";
        if (!fs::exists(test::BinProgram("vocamo-cli"))) GTEST_SKIP() << "vocamo-cli not built";
        fs::create_directories(fs::path(fx_.Dir()) / "localweb");
        fx_.Exec("UPDATE Result SET starttime=0 WHERE number=5 AND eday=1");  // a start like the others
        serve_ = std::make_unique<test::ServeProcess>(fx_.Dir(), fx_.Dir() + "/localweb",
                                                      std::vector<std::string>{"--push", "on"});
        ASSERT_TRUE(serve_->Ok()) << serve_->Output();
    }
    // orvalis-cli result on the event, in a process of its own.
    void Correct(const std::string& what) {
        const test::CommandResult r =
            test::RunCli("result " + fx_.Dir() + " --program-dir " + fx_.Dir() + "/program --number 1 " + what);
        ASSERT_EQ(r.status, 0) << r.output;
    }

    test::ServerEventFixture fx_;
    std::unique_ptr<test::ServeProcess> serve_;
};

TEST_F(RemoteCorrection, ReachesTheStreamAndTheBoard) {
    // Two finishers of H21: number 5 in 6:40, number 1 in 8:20.
    test::LineClient station(serve_->DataPort());
    ASSERT_EQ(station.ReadLine(), "O*V Welcome to ResultService");
    ASSERT_EQ(station.Ask("si"), "OK");
    ASSERT_EQ(station.Ask("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300").substr(0, 2), "S ");
    ASSERT_EQ(station.Ask("s 1005;-1;0;3640000;8;3;31;36100;32;36200;33;36300").substr(0, 2), "S ");

    test::HttpClient stream(serve_->WebPort());
    ASSERT_EQ(stream.OpenStream("/api/stream").status, 200);
    stream.ReadUntil("retry:");
    test::ChildProcess board({test::BinProgram("vocamo-cli"), "board", "--follow", "--server",
                              "127.0.0.1:" + std::to_string(serve_->DataPort()), "--class", "H21"});
    ASSERT_NE(board.WaitFor("  2. First1 Last1"), std::string::npos) << board.Output();
    // The board's push connection comes up after its first print: a mispunched readout of
    // number 4, then a penalty for him repeated until the board shows him, tells that it is listening
    // (the same readout again would be a re-read, which changes nothing and pushes nothing).
    size_t mark = board.Size();
    ASSERT_EQ(station.Ask("s 1004;-1;0;3650000;8;2;31;36100;33;36300").substr(0, 2), "S ");
    bool pushed = false;
    for (int attempt = 0; attempt < 40 && !pushed; ++attempt) {
        ASSERT_EQ(station.Ask("b 4;" + std::to_string(100 * (attempt + 1)) + ";SET").substr(0, 2), "B ");
        pushed = board.WaitFor("MP", mark, 500) != std::string::npos;
    }
    ASSERT_TRUE(pushed) << board.Output();

    // Finish 10:05:30 on a race with zero time 10:00:00: 5:30, now the winner.
    mark = board.Size();
    Correct("--finish 10:05:30 --local-time");
    const std::string first = stream.ReadUntil("\"time\":33000", 10000);
    ASSERT_NE(first.find("\"nr\":1,\"kind\":-2,\"time\":33000"), std::string::npos) << first;
    EXPECT_NE(first.find("\"runner\":{\"place\":" + JsonQuote("1.")), std::string::npos) << first;
    EXPECT_NE(board.WaitFor("  1. First1 Last1", mark), std::string::npos) << board.Output().substr(mark);
    EXPECT_NE(board.WaitFor("  2. First5 Last5", mark), std::string::npos) << board.Output().substr(mark);

    // Did not finish: no place, and number 5 wins again.
    mark = board.Size();
    Correct("--status DNF");
    const std::string second = stream.ReadUntil(JsonQuote("DNF"), 10000);
    EXPECT_NE(second.find(JsonQuote("DNF")), std::string::npos) << second;
    EXPECT_NE(board.WaitFor("  1. First5 Last5", mark), std::string::npos) << board.Output().substr(mark);
    const size_t dnf = board.WaitFor("DNF", mark);
    ASSERT_NE(dnf, std::string::npos) << board.Output().substr(mark);
    const std::string out = board.Output();
    const std::string dnfLine = out.substr(out.rfind('\n', dnf) + 1, dnf - out.rfind('\n', dnf));
    EXPECT_NE(dnfLine.find("First1 Last1"), std::string::npos) << dnfLine;
    EXPECT_EQ(dnfLine.find("1."), std::string::npos) << dnfLine;
}

}  // namespace
}  // namespace orv
