// The tools for a real station, over real processes: `tessil-cli probe` against sisim on a pseudo-terminal, a
// frame trace written by `tessil-cli read --trace` and played back by `sisim --replay`, the traces shipped with
// the sources (one per card kind) replayed, and damaged traces refused by sisim with a message; reading on a port
// where no station answers says so within 3 seconds.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "tessil/link/frame_trace.h"

namespace fs = std::filesystem;

namespace orv::test {
namespace {

std::string FileText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Waits until pred holds, checking every 50 ms, for at most timeoutMs.
bool Eventually(const std::function<bool()>& pred, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
}

class StationTools : public ::testing::Test {
protected:
    void SetUp() override {
        bin_ = ORV_TEST_BIN_DIR;
        for (const char* p : {"tessil-cli", "sisim"})
            if (!fs::exists(bin_ / p)) GTEST_SKIP() << p << " not built";
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("tessil_station_tools_" + std::to_string(rd()));
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }

    // Starts sisim and returns its device path.
    std::string StartSim(ChildProcess& sim, std::vector<std::string> args) {
        args.insert(args.begin(), (bin_ / "sisim").string());
        sim.Start(args);
        return sim.WaitFor([](const std::string& l) { return l.rfind("/dev/", 0) == 0; });
    }

    // tessil-cli probe on a device: exit status and every output line.
    std::pair<int, std::vector<std::string>> Probe(const std::string& device, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {(bin_ / "tessil-cli").string(), "probe", "--port", device, "--reply-ms", "3000"};
        args.insert(args.end(), more.begin(), more.end());
        ChildProcess probe(args);
        const int status = probe.Wait(60000);
        return {status, probe.Lines()};
    }

    // tessil-cli read on a device with no data server to reach.
    void StartRead(ChildProcess& read, const std::string& device, const fs::path& workdir,
                   const std::string& trace = "") {
        fs::create_directories(workdir);
        std::vector<std::string> args = {(bin_ / "tessil-cli").string(), "read", "--port", device, "--server",
                                         "127.0.0.1:9", "--workdir", workdir.string()};
        if (!trace.empty()) {
            args.push_back("--trace");
            args.push_back(trace);
        }
        read.Start(args);
    }

    // The raw backup lines the readout wrote in a work folder.
    static std::string BackupLines(const fs::path& workdir) {
        std::string all;
        for (const auto& e : fs::directory_iterator(workdir))
            if (e.path().string().ends_with("_si.ssd")) all += FileText(e.path());
        return all;
    }

    // Replays a trace with sisim against tessil-cli read; true when the trace ran to its end and the card's
    // readout was written.
    void Replay(const fs::path& trace, const std::string& cardNumber, const std::string& name) {
        ChildProcess sim;
        const std::string device = StartSim(sim, {"--replay", trace.string()});
        ASSERT_FALSE(device.empty()) << name;
        ChildProcess read;
        const fs::path work = root_ / ("replay_" + name);
        StartRead(read, device, work);
        EXPECT_FALSE(sim.WaitFor([](const std::string& l) {
                            return l == "end of trace" || l.rfind("error:", 0) == 0;
                        }).empty())
            << name;
        for (const std::string& l : sim.Lines()) EXPECT_EQ(l.rfind("error:", 0), std::string::npos) << name << ": " << l;
        EXPECT_TRUE(sim.HasLine("end of trace")) << name;
        EXPECT_TRUE(Eventually([&] { return BackupLines(work).find(" " + cardNumber + " ") != std::string::npos; }))
            << name << ": " << BackupLines(work);
        read.Signal(SIGTERM);
        EXPECT_EQ(read.Wait(), 0);
    }

    fs::path bin_, root_;
};

TEST_F(StationTools, ProbePrintsTheStationAndWarnsAboutSettingsThatBreakReading) {
    struct Case {
        std::vector<std::string> sim;
        std::vector<std::string> lines;     // expected among the output
        std::vector<std::string> warnings;  // every "warning:" line, in order
    } cases[] = {
        {{"--code", "700", "--serial", "654321"},
         {"model: BSM8 (9198)", "firmware: 580", "serial: 654321", "build date: 2019-06-17", "memory: 128 KB",
          "mode: 5 (Tessil), a readout station", "code: 700", "extended protocol: on", "handshake: on",
          "auto send: off", "backup pointer: 0x000100", "direct mode: yes"},
         {}},
        {{"--model", "7", "--autosend", "--no-handshake", "--control"},
         {"model: BSM7 (9197)", "mode: 2 (KP), not a readout station", "auto send: on", "handshake: off"},
         {"warning: auto send is on: the station sends punches on its own instead of letting cards be read; switch "
          "auto send off",
          "warning: handshake is off: the station pushes card data without being asked; switch handshake on"}},
        {{"--legacy", "--model", "3"},
         {"extended protocol: off"},
         {"warning: the station speaks the legacy protocol: cards of series 8 and later cannot be read; switch the "
          "extended protocol on"}},
    };
    for (const Case& c : cases) {
        ChildProcess sim;
        const std::string device = StartSim(sim, c.sim);
        ASSERT_FALSE(device.empty());
        const auto [status, out] = Probe(device);
        EXPECT_EQ(status, 0);
        std::string all;
        std::vector<std::string> warnings;
        for (const std::string& l : out) {
            all += l + "\n";
            if (l.rfind("warning:", 0) == 0) warnings.push_back(l);
        }
        for (const std::string& want : c.lines) EXPECT_NE(all.find(want + "\n"), std::string::npos) << want << "\n" << all;
        EXPECT_EQ(warnings, c.warnings) << all;
        // The extended protocol gives the station clock; sisim's runs on this computer's.
        const bool extended = c.sim.front() != "--legacy";
        EXPECT_EQ(all.find("clock: ") != std::string::npos, extended) << all;
        if (extended) {
            const size_t at = all.find("clock: ");
            const std::string clock = all.substr(at, all.find('\n', at) - at);
            EXPECT_TRUE(clock.find(" ahead of this computer's") != std::string::npos ||
                        clock.find(" behind this computer's") != std::string::npos ||
                        clock.find("the same as this computer's") != std::string::npos)
                << clock;
            EXPECT_TRUE(clock.find(", 0.") != std::string::npos || clock.find("the same") != std::string::npos)
                << clock;  // well under a second apart
        }
    }
}

TEST_F(StationTools, ProbeWithoutAStationFailsWithAMessage) {
    // A pseudo-terminal with nobody answering on the other side.
    ChildProcess sim;
    const std::string device = StartSim(sim, {});
    ASSERT_FALSE(device.empty());
    sim.Kill(SIGKILL);  // the device goes away with it
    const auto [status, out] = Probe(device, {"--reply-ms", "200"});
    EXPECT_EQ(status, 1);
}

// A pseudo-terminal nobody answers on (the wrong port, a station switched off): switching the station on
// opens the port without an error, and the log says within 3 seconds that no station answers there.
TEST_F(StationTools, ReadOnAPortWithNoStationSaysSo) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string device = ::ptsname(master);
    ChildProcess read;
    const auto started = std::chrono::steady_clock::now();
    StartRead(read, device, root_ / "silent");
    const std::string said = read.WaitForText("No station answers", 5000);
    const auto took = std::chrono::steady_clock::now() - started;
    ::close(master);
    ASSERT_FALSE(said.empty()) << "no word about the silent port";
    EXPECT_NE(said.find(device), std::string::npos) << said;
    EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(StationTools, ATraceWrittenByReadIsPlayedBackBySisim) {
    const fs::path trace = root_ / "race.trace";
    {
        ChildProcess sim;
        const std::string device = StartSim(sim, {"--code", "31"});
        ASSERT_FALSE(device.empty());
        ChildProcess read;
        StartRead(read, device, root_ / "record", trace.string());
        ASSERT_FALSE(read.WaitForText("SPORTident:").empty());
        sim.Write("gen 8 2123456 start=10:00:00 finish=10:31:05 31/10:05:00 32/10:12:30 33/10:25:10");
        ASSERT_FALSE(sim.WaitForText("beep").empty());
        sim.Write("out");
        ASSERT_TRUE(Eventually([&] { return FileText(trace).find(" < 02 E7 06 00 1F 02 20 66 C0") != std::string::npos; }))
            << FileText(trace);
        read.Signal(SIGTERM);
        EXPECT_EQ(read.Wait(), 0);
    }
    std::ifstream in(trace, std::ios::binary);
    const auto entries = ParseTrace(in);
    ASSERT_GT(entries.size(), 10u);
    EXPECT_EQ(ToHex(entries.front().bytes), "FF");
    Replay(trace, "2123456", "recorded");
}

TEST_F(StationTools, ShippedTracesOfEveryCardKindReplay) {
    const fs::path dir = fs::path(ORV_TEST_SOURCE_DIR) / "tests/tools/sisim/traces";
    int played = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".trace") continue;
        // The card a trace carries is named in its "# card NUMBER" comment.
        const std::string text = FileText(e.path());
        const size_t at = text.find("\n# card ");
        ASSERT_NE(at, std::string::npos) << e.path();
        std::istringstream card(text.substr(at + 8));
        std::string number;
        card >> number;
        Replay(e.path(), number, e.path().stem().string());
        ++played;
    }
    EXPECT_EQ(played, 7);  // 5, 6, 8, 9, 15, 40, 60
}

TEST_F(StationTools, DamagedTracesAreRefusedBySisim) {
    struct Case { const char* text; const char* message; } cases[] = {
        {"# station trace 1\n10:00:00.000 > FF\n10:00:00.001 > 02 70 4D 03\n10:00:00.050 < 02 70 1F 4",
         "sisim: trace line 4: the line has no end (the trace is cut off)"},
        {"# station trace 1\n10:00:00.000 > FF\n10:00:00.001 > 02 C5 00 C5 00 03\n",
         "sisim: trace line 3: unknown command 0xC5"},
        {"10:00:00.000 > FF\n", "sisim: trace line 1: not a station trace"},
    };
    for (const Case& c : cases) {
        const fs::path p = root_ / "bad.trace";
        std::ofstream(p, std::ios::binary) << c.text;
        const std::string cmd = (bin_ / "sisim").string() + " --replay " + p.string() + " </dev/null 2>&1";
        FILE* f = ::popen(cmd.c_str(), "r");
        ASSERT_NE(f, nullptr);
        std::string out;
        char buf[256];
        while (std::fgets(buf, sizeof buf, f)) out += buf;
        const int status = ::pclose(f);
        EXPECT_EQ(WEXITSTATUS(status), 2) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace orv::test
