// The shipped pages of "localweb" in headless Chromium (tests/web/live_test.mjs through
// puppeteer-core): orvalis-cli serve on the data-server test event, a readout sent over the
// line protocol appearing on the live page, and the check-in desk editing a runner. Skipped
// (not passed) when node, Chromium or the npm packages of tests/web are missing; failed
// instead under CI (CI=true).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "../../support/missing_tool.h"
#include "event_fixture.h"
#include "serve_process.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

bool OnPath(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

TEST(Browser, LivePageAndCheckInDesk) {
    const char* src = std::getenv("ORV_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const fs::path webTests = fs::path(src) / "tests" / "web";
    if (!OnPath("node")) return test::MissingTool("node is not installed: browser test not run");
    const char* chromium = std::getenv("CHROMIUM") ? std::getenv("CHROMIUM") : "/usr/bin/chromium";
    if (!fs::exists(chromium)) return test::MissingTool(std::string(chromium) + " is not installed: browser test not run");
    if (!fs::exists(webTests / "node_modules" / "puppeteer-core"))
        return test::MissingTool("puppeteer-core is not installed in tests/web (./do setup): browser test not run");
    if (test::ServeProcess::CliPath().empty()) GTEST_SKIP() << "orvalis-cli not built";

    test::ServerEventFixture fx;
    fx.Exec("UPDATE Result SET starttime=0 WHERE number=5 AND eday=1");  // a second finisher for the page
    test::ServeProcess serve(fx.Dir(), (fs::path(src) / "share" / "localweb").string());
    ASSERT_TRUE(serve.Ok()) << serve.Output();
    const char* shots = std::getenv("ORV_SCREENSHOT_DIR");
    const std::string cmd = "timeout 120 node " + (webTests / "live_test.mjs").string() + " " +
                            std::to_string(serve.WebPort()) + " " + std::to_string(serve.DataPort()) +
                            (shots ? std::string(" ") + shots : std::string()) + " 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[512];
    while (fgets(buf, sizeof buf, p)) output += buf;
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << output;
    std::printf("%s", output.c_str());
}

}  // namespace
}  // namespace orv
