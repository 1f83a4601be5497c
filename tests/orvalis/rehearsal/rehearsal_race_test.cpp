// A rehearsal as CI runs it: about 300 runners, 4 stations, at high speed, through the real programs (data server
// with push and web service, simulated stations with readout stations, speaker boards, the live stream). Every
// output must match the race, except those named in kKnownFaulty below.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "../../support/run_command.h"

namespace fs = std::filesystem;

namespace orv::test {
namespace {

// Outputs with a fault that is known and being mended: the rehearsal reports them, this test does not fail on
// them. Take a name out of this list the moment its mend lands, so the rehearsal guards it from then on.
const std::set<std::string> kKnownFaulty = {
    // (none now: the board tie and the corrections by other processes are mended)
};

// "  matched     NAME (note)..." / "  MISMATCHED  NAME (note): n difference(s)" lines of the report.
std::map<std::string, bool> Verdicts(const std::string& report) {
    std::map<std::string, bool> out;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        for (const auto& [prefix, matched] : {std::pair<std::string, bool>{"  matched     ", true}, {"  MISMATCHED  ", false}}) {
            if (line.rfind(prefix, 0) != 0) continue;
            std::string name = line.substr(prefix.size());
            name = name.substr(0, name.find(" ("));
            name = name.substr(0, name.find(':'));
            out[name] = matched;
        }
    }
    return out;
}

TEST(RehearsalRace, EveryOutputOfA300RunnerRaceMatches) {
    const char* bin = std::getenv("ORV_BIN_DIR");
    if (!bin) GTEST_SKIP() << "ORV_BIN_DIR not set";
    std::random_device rd;
    const fs::path root = fs::temp_directory_path() / ("orvalis_rehearsal_" + std::to_string(rd()));
    fs::create_directories(root / "program");
    const char* src = std::getenv("ORV_SOURCE_DIR");
    const fs::path schema = fs::path(src ? src : ".") / ".." / "shared" / "iof" / "v3" / "IOF.xsd";

    // No --iof-schema: the rehearsal finds the schema in the shared folder beside the checkout by itself.
    const std::string cmd = BinProgram("orvalis-cli") + " rehearse '" + (root / "event").string() +
                            "' --runners 300 --stations 4 --speed 5000 --seed 11 --workdir '" +
                            (root / "work").string() + "' --report '" + (root / "report.txt").string() +
                            "' --program-dir '" + (root / "program").string() + "'";
    const auto began = std::chrono::steady_clock::now();
    const CommandResult r = RunCommand(cmd);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    RecordProperty("wall_seconds", std::to_string(static_cast<int>(seconds)));
    std::cout << r.output << "wall time " << seconds << " s\n";

    std::ifstream in(root / "report.txt");
    std::stringstream report;
    report << in.rdbuf();
    const std::map<std::string, bool> verdicts = Verdicts(report.str());
    const std::set<std::string> outputs = {"station answers", "stored results", "day list",      "split list",
                                           "total list",      "/api/results",   "live stream",   "speaker boards",
                                           "IOF XML export",  "tickets",        "automatic printing", "rental chip warnings"};
    if (fs::exists(schema))
        EXPECT_TRUE(verdicts.count("IOF XML schema") && verdicts.at("IOF XML schema")) << report.str();
    else
        EXPECT_NE(report.str().find("  not checked IOF XML schema"), std::string::npos) << report.str();
    bool anyMismatch = false;
    for (const std::string& name : outputs) {
        ASSERT_TRUE(verdicts.count(name)) << name << " not in the report:\n" << report.str();
        anyMismatch = anyMismatch || !verdicts.at(name);
        if (kKnownFaulty.count(name)) continue;
        EXPECT_TRUE(verdicts.at(name)) << name << " mismatched:\n" << report.str();
    }
    EXPECT_EQ(report.str().find("problem: "), std::string::npos) << report.str();
    EXPECT_EQ(r.status, anyMismatch ? 1 : 0) << r.output;
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root, ec);
}

}  // namespace
}  // namespace orv::test
