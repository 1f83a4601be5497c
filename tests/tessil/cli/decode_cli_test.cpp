// tessil-cli decode on card files: JSON output, standard input, and the failures that
// must end with a message on stderr and a non-zero exit status.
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

// Fixture that checks that the built tessil-cli exists, finds the card test data in the source
// tree, and gives each test a scratch folder that TearDown deletes again.
class DecodeCli : public ::testing::Test {
protected:
    void SetUp() override {
        cli_ = fs::path(Env("ORV_BIN_DIR", ORV_TEST_BIN_DIR)) / "tessil-cli";
        data_ = fs::path(Env("ORV_SOURCE_DIR", ORV_TEST_SOURCE_DIR)) / "tests/tessil/card/data";
        // An ASSERT in SetUp ends the test before any run of a missing program, and the failure
        // message prints the path that was tried.
        ASSERT_TRUE(fs::exists(cli_)) << cli_;
        // The process id keeps separate test processes apart; tests within one process reuse the
        // name, which is why TearDown removes the folder after each test.
        tmp_ = fs::temp_directory_path() / ("tessil_cli_test_" + std::to_string(::getpid()));
        fs::create_directories(tmp_);
    }
    void TearDown() override { fs::remove_all(tmp_); }

    // Runs tessil-cli with the given argument text (already quoted) and optional stdin file.
    CliRun Cli(const std::string& args, const std::string& stdinFile = "") {
        return RunProgram(cli_, args, tmp_, stdinFile);
    }

    fs::path cli_, data_, tmp_;
};

}  // namespace

// For each name, name.card is decoded and its stdout must equal name.json byte for byte, with
// nothing on stderr.
TEST_F(DecodeCli, CardFilesGiveTheExpectedJson) {
    for (const char* name : {"kind5", "kind6_triple", "kind9", "kind15", "kind60"}) {
        // Tags each failure with the card name, so a mismatch shows which data file caused it.
        SCOPED_TRACE(name);
        const CliRun r = Cli("decode " + Quoted((data_ / (std::string(name) + ".card")).string()));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, Slurp(data_ / (std::string(name) + ".json")));
    }
}

TEST_F(DecodeCli, ReadsStandardInput) {
    // "-" as the file reads the card from standard input, here fed from kind9.card; the output
    // must match decoding the file directly.
    const CliRun r = Cli("decode -", (data_ / "kind9.card").string());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Slurp(data_ / "kind9.json"));
}

TEST_F(DecodeCli, FailuresGoToStderrWithNonZeroStatus) {
    struct Case { std::string args; int status; const char* message; };
    // Status 1 is used for a file that cannot be opened or decoded, status 2 for a wrong command
    // line; the message only has to appear somewhere in stderr.
    const Case cases[] = {
        {"decode " + Quoted((data_ / "kind5_nocard.card").string()), 1, "bad card data"},
        {"decode " + Quoted((data_ / "kind9_block1_missing.card").string()), 1, "block 1 missing"},
        {"decode " + Quoted((data_ / "malformed.card").string()), 1, "line 2"},
        {"decode " + Quoted((tmp_ / "no-such.card").string()), 1, "cannot open"},
        {"decode", 2, "usage"},
        {"frobnicate x", 2, "unknown command"},
        {"", 2, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.status, c.status);
        // A failure must write nothing to stdout, so partial JSON is never taken for a result.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
