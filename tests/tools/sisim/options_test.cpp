// sisim's command line: bad numbers get a message that names the option and the range.
#include <gtest/gtest.h>

#include "../../support/run_command.h"

namespace orv {
namespace {

// Each case runs sisim with standard input from /dev/null, so it cannot wait for script input. It
// expects exit status 2, the readable message, and no "stoi" text that a raw std::stoi exception
// would leak.
TEST(SisimOptions, BadNumbersAreRefusedWithAReadableMessage) {
    struct Case {
        const char* args;
        const char* text;
    } cases[] = {
        {"--model abc", "--model needs a whole number from 0 to 15, not \"abc\""},
        {"--model 16", "--model needs a whole number from 0 to 15"},
        {"--code 99999999999", "--code needs a whole number from 1 to 1023, not \"99999999999\""},
        {"--code -1", "--code needs a whole number from 1 to 1023, not \"-1\""},
        {"--code 5x", "--code needs a whole number"},
        {"--serial -3", "--serial needs a whole number"},
        {"--model", "--model needs a value"},
        {"--colour red", "unknown option --colour"},
    };
    for (const Case& c : cases) {
        const auto r = test::RunCommand(test::BinProgram("sisim") + " " + c.args + " </dev/null");
        EXPECT_EQ(r.status, 2) << c.args << ": " << r.output;
        EXPECT_NE(r.output.find(c.text), std::string::npos) << c.args << ": " << r.output;
        EXPECT_EQ(r.output.find("stoi"), std::string::npos) << c.args;
    }
    // --help is the one option run here that succeeds: status 0 and the usage line for --model.
    const auto help = test::RunCommand(test::BinProgram("sisim") + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--model N"), std::string::npos);
}

// Script counts arrive through standard input. "nak -2", "split 0" and "split x" each get an error
// naming the range 1 to 1000, while "nak 2" is accepted and "quit" ends the run.
TEST(SisimOptions, ScriptCountsMustBePositive) {
    const auto r = test::RunCommand("printf 'nak -2\\nsplit 0\\nsplit x\\nnak 2\\nquit\\n' | " +
                                    test::BinProgram("sisim"));
    EXPECT_NE(r.output.find("error: nak needs a whole number from 1 to 1000, not \"-2\""), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("error: split needs a whole number from 1 to 1000, not \"0\""), std::string::npos);
    EXPECT_NE(r.output.find("error: split needs a whole number from 1 to 1000, not \"x\""), std::string::npos);
}

}  // namespace
}  // namespace orv
