// tessil-cli's help texts, its readout commands' wrong command lines and a port that cannot be opened, and the
// sort command on a backup file.
#include <gtest/gtest.h>

#include "cli_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace orv::test;

namespace {

// Fixture that locates the built tessil-cli and gives each test a scratch folder named after the
// process id, deleted again in TearDown.
class FlowCli : public ::testing::Test {
protected:
    void SetUp() override {
        cli_ = fs::path(Env("ORV_BIN_DIR", ORV_TEST_BIN_DIR)) / "tessil-cli";
        ASSERT_TRUE(fs::exists(cli_)) << cli_;
        tmp_ = fs::temp_directory_path() / ("tessil_flow_cli_" + std::to_string(::getpid()));
        fs::create_directories(tmp_);
    }
    void TearDown() override { fs::remove_all(tmp_); }

    CliRun Cli(const std::string& args) { return RunProgram(cli_, args, tmp_); }

    fs::path cli_, tmp_;
};

// Each help form must exit 0 with an empty stderr; the listed texts only have to appear somewhere
// in stdout, in any order.
TEST_F(FlowCli, HelpListsTheCommandsAndTheirOptions) {
    struct Case {
        std::string args;
        std::vector<std::string> texts;
    } cases[] = {
        {"--help", {"usage: tessil-cli COMMAND", "decode", "read", "replay", "sort"}},
        {"help", {"usage: tessil-cli COMMAND"}},
        {"read --help", {"usage: tessil-cli read --port DEVICE --server HOST:PORT", "--from-memory", "--reply-ms"}},
        {"replay --help", {"usage: tessil-cli replay FILE --server HOST:PORT", "--delay MS"}},
        {"sort --help", {"usage: tessil-cli sort FILE"}},
        {"decode --help", {"usage: tessil-cli decode FILE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        for (const auto& t : c.texts) EXPECT_NE(r.out.find(t), std::string::npos) << r.out;
    }
}

// A shipped layout is found by its name as the window finds it: the command seeds the window's
// settings folder (here a fresh one) with the shipped layouts.
TEST_F(FlowCli, ShippedLayoutsAreFoundByName) {
    // XDG_DATA_HOME is set only around this run, so the seeded settings land in the scratch folder
    // and later tests do not see the variable.
    const fs::path xdg = tmp_ / "xdg", pdfs = tmp_ / "pdf";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    const CliRun r = Cli("test-print --print pdf:" + Quoted(pdfs.string()) + " --layout Receipt80.spd");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The run can exit 0 and still print this lookup failure, so stdout is checked for it
    // separately.
    EXPECT_EQ(r.out.find("Layout driver not exists"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(xdg / "tessil" / "Receipt80.spd"));
    // The seeding copies more than the layout that was asked for; a second shipped file must
    // appear as well.
    EXPECT_TRUE(fs::exists(xdg / "tessil" / "A5_Liistakule.ini"));
    ASSERT_TRUE(fs::is_directory(pdfs));
    // At least one file in the PDF folder shows that a ticket was actually printed.
    EXPECT_FALSE(fs::is_empty(pdfs));
}

// Status 2 is used for command lines that are wrong, status 1 for a file or device that cannot be
// opened; the message is searched for in stderr only.
TEST_F(FlowCli, WrongCommandLinesAndPortsAreClearErrors) {
    struct Case {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"read", 2, "--port DEVICE is needed"},
        {"read --port /dev/null", 2, "--server HOST:PORT is needed"},
        {"read --port /dev/null --server nohost", 2, "--server takes HOST:PORT"},
        {"read --port /dev/null --server h:1 --reply-ms x", 2, "--reply-ms takes a number"},
        {"read --port /dev/null --server h:1 --bogus", 2, "unknown option --bogus"},
        {"replay --server h:1", 2, "exactly one FILE"},
        {"replay x.ssd --server h:1 --cards 1,a", 2, "--cards takes card numbers"},
        {"replay '" + (fs::temp_directory_path() / "no-such.ssd").string() + "' --server h:1", 1, "Can'open file"},
        {"sort", 2, "usage: tessil-cli sort FILE"},
        {"sort /no/such/file.ssd", 1, "Can'open file"},
        {"read --port /dev/no-such-station --server 127.0.0.1:9 --workdir '" + tmp_.string() + "'",
         1, "cannot open /dev/no-such-station"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A replay that asks before every card stops when its standard input ends, instead of waiting for an answer
// that cannot come; a last answer without its line end still counts.
TEST_F(FlowCli, AskingReplayStopsAtTheEndOfInput) {
    // The backup file holds this readout twice, so the replay has two cards to ask about.
    const std::string line = "   0     500001   500001 6 0 ??:??:?? 10:00:00 11:00:00 0 ";
    std::ofstream(tmp_ / "day.ssd") << line << "\n" << line << "\n";
    struct Case {
        std::string input;
        int asked;
    } cases[] = {{"", 1}, {"s\n", 2}, {"s", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("input '" + c.input + "'");
        std::ofstream(tmp_ / "answers") << c.input;
        // Each case gets a fresh station folder, so nothing written by the previous case carries
        // over.
        fs::remove_all(tmp_ / "station");
        fs::create_directories(tmp_ / "station");
        // timeout ends a run that hangs waiting for input, and its non-zero exit status then fails
        // the status check.
        const CliRun r = RunProgram("timeout", "10 " + Quoted(cli_.string()) + " replay " + Quoted((tmp_ / "day.ssd").string()) +
                                        " --server 127.0.0.1:9 --delay -1 --workdir " + Quoted((tmp_ / "station").string()),
                                    tmp_, (tmp_ / "answers").string());
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.err.find("standard input ended"), std::string::npos) << r.err;
        size_t asked = 0;
        // The next search starts at at + 1, so each "Next:" prompt is counted once.
        for (size_t at = r.out.find("Next:"); at != std::string::npos; at = r.out.find("Next:", at + 1)) ++asked;
        EXPECT_EQ(asked, size_t(c.asked)) << r.out;
    }
}

TEST_F(FlowCli, SortWritesTheSortedCopy) {
    const std::string a = "   0     500001   500001 6 0 ??:??:?? 10:00:00 11:00:00 0 ";
    const std::string b = "   0     500002   500002 6 0 ??:??:?? 10:00:00 10:30:00 0 ";
    // a appears twice, so the sort reports 2 lines and 1 repeat; b ends up first although its card
    // number is higher, and its last time field is the earlier one.
    std::ofstream(tmp_ / "day.ssd") << a << "\n" << b << "\n" << a << "\n";
    const CliRun r = Cli("sort '" + (tmp_ / "day.ssd").string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Sorted 2 line(s) into"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 repeated line(s) left out"), std::string::npos) << r.out;
    // The sorted copy goes to the file name with "0" appended.
    EXPECT_EQ(Slurp(tmp_ / "day.ssd0"), b + "\n" + a + "\n");
}

}  // namespace
