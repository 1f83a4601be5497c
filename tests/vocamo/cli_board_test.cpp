// vocamo-cli board against a scripted data server: the board as text, a class without runners,
// an unreachable server and bad arguments.
#include <gtest/gtest.h>

#include <sstream>

#include "script_server.h"
#include "vocamo/cli/vocamo_cli.h"

namespace orv {
namespace {

using tools::ScriptServer;

// Scripted replies to each request line the board command sends. List replies end in an "L n" line
// that gives the count of data lines before it: H21 gets two C lines and "L 2", class X gets only
// "L 0" (a class without runners), and any other line gets "ERR".
void Answer(const std::string& line, ScriptServer::Session& s) {
    if (line == "n Vocamo") return s.SendLine("OK");
    if (line == "a 0") return s.SendLine("A 4320000");
    if (line == "i 0") return s.SendLine("I 1;2026-06-14;Tartu;Test event;36000;0;I;");
    if (line == "k 0") {
        s.SendLine("K H21;101;5200;14;180");
        return s.SendLine("L 1");
    }
    if (line == "c 1;H21") {
        s.SendLine("C 1;1;H21;Ann;Ox;Tartu OK;0;360000;360000;101;0;");
        s.SendLine("C 2;1;H21;Bob;Kask;Kobras;60000;-1;-1;101;0;");
        return s.SendLine("L 2");
    }
    if (line == "c 1;X") return s.SendLine("L 0");
    s.SendLine("ERR");
}

// Runs the board command with string streams in place of its output and error streams, and returns
// both texts along with the exit status so a test can check either one.
int RunCli(std::vector<std::string> args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    const int rc = RunBoard(args, o, e);
    out = o.str();
    err = e.str();
    return rc;
}

TEST(CliBoard, PrintsTheBoardOfAClass) {
    ScriptServer server(Answer);
    const std::string where = "127.0.0.1:" + std::to_string(server.Port());
    std::string out, err;
    ASSERT_EQ(RunCli({"--server", where, "--class", "H21"}, out, err), 0) << err;
    EXPECT_NE(out.find("H21         [Rada: 5200 meetrit, 14 KP]   Test event"), std::string::npos) << out;
    EXPECT_NE(out.find("Stardiprotokoll"), std::string::npos);
    // Bob's total is -1, so he shows only on the start list. Ann has a total and is first in the
    // results.
    EXPECT_NE(out.find("(  2) Bob Kask"), std::string::npos);
    EXPECT_NE(out.find("  1. Ann Ox"), std::string::npos);
    EXPECT_NE(out.find("Tulemused"), std::string::npos);
}

TEST(CliBoard, FailuresAndExitStatus) {
    ScriptServer server(Answer);
    const std::string where = "127.0.0.1:" + std::to_string(server.Port());
    std::string out, err;
    // A class without runners gives exit status 1, with its message on the error stream.
    EXPECT_EQ(RunCli({"--server", where, "--class", "X"}, out, err), 1);
    EXPECT_NE(err.find("Klassi X stardiprotokoll on loosimata!"), std::string::npos);
    // The probe's port is read and the probe is closed at the end of the block, so a connection
    // there is refused and gives status 1.
    int freePort = 0;
    {
        ScriptServer probe(Answer);
        freePort = probe.Port();
    }
    EXPECT_EQ(RunCli({"--server", "127.0.0.1:" + std::to_string(freePort), "--class", "H21"}, out, err), 1);
    EXPECT_NE(err.find("Ei saa serveriga ühendust!"), std::string::npos);
    // Bad arguments give status 2: a server without the host:port form, no --server, and an
    // unknown option.
    EXPECT_EQ(RunCli({"--server", "nohostport", "--class", "H21"}, out, err), 2);
    EXPECT_EQ(RunCli({"--class", "H21"}, out, err), 2);
    EXPECT_EQ(RunCli({"--server", where, "--class", "H21", "--bogus"}, out, err), 2);
}

}  // namespace
}  // namespace orv
