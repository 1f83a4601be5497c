// orvalis-cli serve as a process: ready line, settings from the event, QUIT to clients and a
// clean exit on SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "event_fixture.h"
#include "line_client.h"

namespace orv {
namespace {

TEST(HeadlessServe, ServesUntilTerminated) {
    const char* binDir = std::getenv("ORV_BIN_DIR");
    const std::string cli = std::string(binDir ? binDir : "") + "/orvalis-cli";
    if (!binDir || !std::filesystem::exists(cli)) GTEST_SKIP() << "orvalis-cli not built";
    test::EventFixture fx;
    std::ofstream(fx.Dir() + "/setup.ini") << "[fSetup]\nseMaxConnections=1\ncbSendToClient=1\n";
    std::ofstream(fx.Dir() + "/event.ini") << "[EventSetup]\nDays=2\nActiveDay=2\n";
    const std::string logFile = fx.Dir() + "/server.log";

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(cli.c_str(), cli.c_str(), "serve", fx.Dir().c_str(), "--port", "0", "--address", "127.0.0.1", "--log",
              logFile.c_str(), "--log-size", "1", "--allow", "10.0.0.0/8, 127.0.0.1", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char buf[256] = {};
    ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
    const std::string ready = buf;
    ASSERT_EQ(ready.rfind("listening on 127.0.0.1:", 0), 0u) << ready;
    EXPECT_NE(ready.find(" race 2"), std::string::npos) << ready;
    const int port = std::atoi(ready.c_str() + ready.find(':') + 1);

    test::LineClient c(port);
    EXPECT_EQ(c.ReadLine(), "O*V Welcome to ResultService");
    EXPECT_EQ(c.Ask("i 0").substr(0, 4), "I 2;");
    EXPECT_EQ(c.Ask("push"), "OK");
    test::LineClient extra(port);
    EXPECT_EQ(extra.ReadLine(), "Sorry, too many clients");

    kill(pid, SIGTERM);
    EXPECT_EQ(c.ReadLine(), "QUIT");
    int status = 0;
    waitpid(pid, &status, 0);
    fclose(f);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream log(logFile);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Client connected. Remote: 127.0.0.1/"), std::string::npos) << text;
    // Date, time, a blank, the text.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Client connected\.)",
                                                   std::regex::multiline)))
        << text;
}

TEST(HeadlessServe, AllowedClientsMustBeAddresses) {
    const char* binDir = std::getenv("ORV_BIN_DIR");
    const std::string cli = std::string(binDir ? binDir : "") + "/orvalis-cli";
    if (!binDir || !std::filesystem::exists(cli)) GTEST_SKIP() << "orvalis-cli not built";
    test::EventFixture fx;
    const std::string cmd = cli + " serve " + fx.Dir() + " --port 0 --allow 10.0.0.1,station7 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512] = {};
    const std::string out = fgets(buf, sizeof buf, p) ? buf : "";
    EXPECT_NE(pclose(p), 0);
    EXPECT_EQ(out, "orvalis-cli serve: not an address or subnet in the allowed clients: station7\n");
}

}  // namespace
}  // namespace orv
