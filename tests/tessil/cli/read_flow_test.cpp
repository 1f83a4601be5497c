// The readout station from end to end: sisim on a pseudo-terminal, `tessil-cli read` on its device and the real
// data server (`orvalis-cli serve`) on a generated event. Cards of real runners arrive as result rows and result
// lines; cards read while the server is down arrive in reading order once it is back, also after Tessil was
// killed; sending an answered readout again leaves the row as it was; the station's backup memory gives every
// card back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "private_cups.h"
#include "line_client.h"
#include "orvalis/db/database.h"
#include "orvalis/db/statement.h"

namespace fs = std::filesystem;

namespace orv::test {
namespace {

constexpr int kZero = 36000;  // the generated event's zero time, 10:00:00

struct Runner {
    int number = 0;
    int32_t chip = 0;
    int start = 0;  // seconds of day
    std::vector<int> controls;
};

int KindOfChip(int32_t chip) {
    if (chip < 500000) return 5;
    if (chip < 2000000) return 9;
    if (chip < 3000000) return 8;
    if (chip < 5000000) return 40;
    return 15;
}

std::string TimeText(int s) { return std::to_string(s); }

class ReadFlow : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("ORV_BIN_DIR");
        if (!bin) GTEST_SKIP() << "ORV_BIN_DIR not set";
        bin_ = bin;
        for (const char* p : {"orvalis-cli", "tessil-cli", "sisim"})
            if (!fs::exists(bin_ / p)) GTEST_SKIP() << p << " not built";
        std::random_device rd;
        root_ = fs::temp_directory_path() / ("tessil_read_flow_" + std::to_string(rd()));
        event_ = root_ / "event";
        station_ = root_ / "station";
        fs::create_directories(station_);
        const std::string cmd = (bin_ / "orvalis-cli").string() + " generate '" + event_.string() +
                                "' --runners 60 --races 1 --classes 4 --seed 7 >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        LoadRunners();
        ASSERT_GE(runners_.size(), 5u);
    }
    void TearDown() override {
        tessil_.Kill(SIGKILL);
        server_.Kill(SIGKILL);
        sim_.Kill(SIGKILL);
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }

    void LoadRunners() {
        Database db((event_ / "results.abs").string());
        Statement q = db.Prepare(
            "SELECT v.number, v.chipnr, r.starttime, r.coursenr FROM runner v JOIN result r ON r.runner_id = v.id "
            "WHERE r.eday = 1 AND r.starttime >= 0 ORDER BY v.number");
        while (q.Step()) {
            Runner r;
            r.number = q.Int(0);
            r.chip = std::atoi(q.Text(1).c_str());
            r.start = kZero + static_cast<int>(q.Int64(2) / 100);
            Statement c = db.Prepare("SELECT * FROM course WHERE coursenr = ?1 AND eday = 1");
            c.Bind(1, q.Int(3));
            if (!c.Step()) continue;
            for (int i = 1; i <= c.Int("kp"); ++i) r.controls.push_back(c.Int("c" + std::to_string(i)));
            // Keep the whole run before noon, where every card kind's clock agrees, and the course on the card.
            const size_t room = KindOfChip(r.chip) == 40 ? 20 : 30;
            // The generator's kind-5 numbers include some no card can hold: series 1 (read back without the
            // series) and numbers above 65535 within the series.
            const bool realCard = KindOfChip(r.chip) != 5 || (r.chip >= 200000 && r.chip % 100000 <= 65535);
            if (r.start + 3600 < 43200 && r.controls.size() <= room && realCard) runners_.push_back(r);
        }
    }

    void StartServer(int port) {
        server_.Start({(bin_ / "orvalis-cli").string(), "serve", event_.string(), "--port", std::to_string(port),
                       "--address", "127.0.0.1"});
        const std::string ready = server_.WaitForText("listening on 127.0.0.1:");
        ASSERT_FALSE(ready.empty()) << "server did not start";
        port_ = std::atoi(ready.c_str() + ready.find("127.0.0.1:") + 10);
    }
    void StopServer() {
        server_.Signal(SIGTERM);
        ASSERT_EQ(server_.Wait(), 0);
    }
    void StartSim() {
        sim_.Start({(bin_ / "sisim").string()});
        device_ = sim_.WaitFor([](const std::string& l) { return l.rfind("/dev/", 0) == 0; });
        ASSERT_FALSE(device_.empty()) << "sisim did not start";
    }
    void StartTessil(const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {(bin_ / "tessil-cli").string(), "read", "--port", device_, "--server",
                                         "127.0.0.1:" + std::to_string(port_), "--workdir", station_.string()};
        args.insert(args.end(), more.begin(), more.end());
        tessil_.Start(args);
    }

    // Inserts the runner's card with a clean run: start, the course's controls a minute apart, finish after an
    // hour.
    void Insert(const Runner& r) {
        std::string cmd = "gen " + std::to_string(KindOfChip(r.chip)) + " " + std::to_string(r.chip) +
                          " start=" + TimeText(r.start) + " finish=" + TimeText(r.start + 3600);
        for (size_t i = 0; i < r.controls.size(); ++i)
            cmd += " " + std::to_string(r.controls[i]) + "/" + TimeText(r.start + 60 * static_cast<int>(i + 1));
        sim_.Write(cmd);
        ASSERT_EQ(sim_.WaitFor([](const std::string& l) { return l == "ok" || l.rfind("error", 0) == 0; }), "ok");
    }
    void TakeOut() {
        sim_.Write("out");
        ASSERT_EQ(sim_.WaitFor([](const std::string& l) { return l == "ok" || l.rfind("error", 0) == 0; }), "ok");
    }

    // Tessil's result line of the runner ("%7d %5d ...": card, then number).
    static bool IsResultLine(const std::string& line, const Runner& r) {
        std::istringstream s(line);
        long card = 0, number = 0;
        return (s >> card >> number) && card == r.chip && number == r.number;
    }
    std::string WaitResult(ChildProcess& p, const Runner& r) {
        const std::string line = p.WaitFor([&](const std::string& l) { return IsResultLine(l, r); }, 30000);
        if (line.empty()) {
            std::string all;
            for (const auto& l : p.Lines()) all += l + "\n";
            ADD_FAILURE() << "Tessil's output so far:\n" << all;
        }
        return line;
    }

    // The runner's result row: finish (1/100 s from zero), status and the first split.
    std::string Row(const Runner& r) {
        Database db((event_ / "results.abs").string());
        Statement q = db.Prepare(
            "SELECT r.starttime, r.finishtime, r.time, r.totaltime, r.status, r.c_1_nr, r.c_1_time, r.c_1_status "
            "FROM result r JOIN runner v ON r.runner_id = v.id WHERE v.number = ?1 AND r.eday = 1");
        q.Bind(1, r.number);
        if (!q.Step()) return "<none>";
        std::string row;
        for (int i = 0; i < 8; ++i) row += (q.IsNull(i) ? "null" : std::to_string(q.Int64(i))) + ";";
        return row;
    }
    void ExpectArrived(const Runner& r) {
        const std::string row = Row(r);
        std::istringstream s(row);
        std::string start, finish, time, total, status;
        std::getline(s, start, ';');
        std::getline(s, finish, ';');
        std::getline(s, time, ';');
        std::getline(s, total, ';');
        std::getline(s, status, ';');
        EXPECT_EQ(finish, std::to_string((r.start + 3600 - kZero) * 100)) << row;
        EXPECT_EQ(time, "360000") << row;
        EXPECT_EQ(status, "0") << row;
    }

    fs::path bin_, root_, event_, station_;
    std::vector<Runner> runners_;
    ChildProcess server_, sim_, tessil_;
    std::string device_;
    int port_ = 0;
};

TEST_F(ReadFlow, CardsArriveAlsoWhileTheServerIsDownAndAfterACrash) {
    StartServer(0);
    StartSim();
    StartTessil();
    ASSERT_TRUE(tessil_.WaitForAll({"Connected", " SPORTident:"}));  // server and station are ready

    // 1. A card read while all is well: its result line, its row, its raw backup line.
    const Runner& first = runners_[0];
    Insert(first);
    ASSERT_FALSE(WaitResult(tessil_, first).empty()) << "no result line for " << first.chip;
    TakeOut();
    ExpectArrived(first);
    std::string ssd;
    for (const auto& entry : fs::directory_iterator(station_))
        if (entry.path().string().ends_with("_si.ssd")) ssd = entry.path().string();
    ASSERT_FALSE(ssd.empty());
    std::ifstream ssdIn(ssd);
    std::string ssdLine;
    std::getline(ssdIn, ssdLine);
    EXPECT_NE(ssdLine.find(" " + std::to_string(first.chip) + " "), std::string::npos) << ssdLine;

    // 2. The same readout once more does no harm: the row stays as it was.
    {
        const std::string before = Row(first);
        LineClient c(port_);
        EXPECT_EQ(c.ReadLine(), "O*V Welcome to ResultService");
        EXPECT_EQ(c.Ask("si"), "OK");
        std::string line = "s " + std::to_string(first.chip) + ";" + std::to_string(first.start * 100) + ";0;" +
                           std::to_string((first.start + 3600) * 100) + ";" + std::to_string(KindOfChip(first.chip)) +
                           ";" + std::to_string(first.controls.size()) + ";";
        for (size_t i = 0; i < first.controls.size(); ++i)
            line += std::to_string(first.controls[i]) + ";" + std::to_string(first.start + 60 * int(i + 1)) + ";";
        EXPECT_EQ(c.Ask(line).substr(0, 2), "S ");
        EXPECT_EQ(Row(first), before);
    }

    // 3. Server stopped while two cards are read; started again: both arrive, in reading order.
    StopServer();
    ASSERT_FALSE(tessil_.WaitForText("Disconnected").empty());
    const Runner& a = runners_[1];
    const Runner& b = runners_[2];
    Insert(a);
    ASSERT_FALSE(tessil_.WaitForText("1 readout(s) wait for the server").empty());
    TakeOut();
    Insert(b);
    ASSERT_FALSE(tessil_.WaitForText("2 readout(s) wait for the server").empty());
    TakeOut();
    StartServer(port_);
    ASSERT_FALSE(WaitResult(tessil_, a).empty());
    ASSERT_FALSE(WaitResult(tessil_, b).empty()) << "b after a";
    ExpectArrived(a);
    ExpectArrived(b);

    // 4. Tessil killed with a readout waiting; restarted: it arrives.
    StopServer();
    const Runner& c = runners_[3];
    Insert(c);
    ASSERT_FALSE(tessil_.WaitForText("1 readout(s) wait for the server").empty());
    tessil_.Kill(SIGKILL);
    StartServer(port_);
    StartTessil();
    ASSERT_FALSE(tessil_.WaitForText("1 readout(s) from before wait for the server").empty());
    ASSERT_FALSE(WaitResult(tessil_, c).empty());
    ExpectArrived(c);

    // 5. SIGTERM ends the station cleanly; the log is saved.
    tessil_.Signal(SIGTERM);
    EXPECT_EQ(tessil_.Wait(), 0);

    // 6. The station's backup memory read back: every card it read is sent again and arrives unchanged.
    const std::string rowBefore = Row(a);
    tessil_.Start({(bin_ / "tessil-cli").string(), "read", "--port", device_, "--server",
                   "127.0.0.1:" + std::to_string(port_), "--workdir", station_.string(), "--from-memory"});
    ASSERT_FALSE(tessil_.WaitForText("Reading from station backup-memory").empty());
    for (const Runner* r : {&first, &a, &b, &c}) ASSERT_FALSE(WaitResult(tessil_, *r).empty());
    ASSERT_TRUE(tessil_.WaitForAll({"End of backup memory"}));
    EXPECT_EQ(Row(a), rowBefore);
    tessil_.Signal(SIGTERM);
    EXPECT_EQ(tessil_.Wait(), 0);
    bool logSaved = false;
    for (const auto& entry : fs::directory_iterator(station_))
        if (entry.path().string().ends_with("_si.log")) logSaved = fs::file_size(entry.path()) > 0;
    EXPECT_TRUE(logSaved);
}

// Headless tickets: one PDF per answered readout with --print pdf:DIR, and the ticket's bytes as a raw job on a
// CUPS queue (a private scheduler) with --print raw:QUEUE and a raw layout.
TEST_F(ReadFlow, TicketsAsPdfFilesAndRawJobs) {
    StartServer(0);
    StartSim();
    const fs::path pdfs = root_ / "tickets";
    StartTessil({"--print", "pdf:" + pdfs.string(), "--layout", "A5", "--speed", "kmh"});
    ASSERT_TRUE(tessil_.WaitForAll({"Connected", " SPORTident:"}));
    const Runner& first = runners_[0];
    Insert(first);
    ASSERT_FALSE(WaitResult(tessil_, first).empty());
    TakeOut();
    tessil_.Signal(SIGTERM);
    ASSERT_EQ(tessil_.Wait(), 0);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(pdfs)) files.push_back(e.path().filename().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("a5_" + std::to_string(first.chip) + "_", 0), 0u) << files[0];

    PrivateCups cups;
    if (!cups.Start()) GTEST_SKIP() << "no private CUPS scheduler: " << cups.Why();
    const fs::path layout = root_ / "APrintTest.spd";
    std::ofstream(layout) << "[Common]\nInitialize=27,64\nEndCut=29,86,66,0\nLinesBeforeEnd=3\n";
    ::setenv("CUPS_SERVER", cups.Server().c_str(), 1);
    StartTessil({"--print", "raw:rawq", "--layout", layout.string()});
    ::unsetenv("CUPS_SERVER");
    ASSERT_TRUE(tessil_.WaitForAll({"Connected", " SPORTident:"}));
    const Runner& second = runners_[1];
    Insert(second);
    ASSERT_FALSE(WaitResult(tessil_, second).empty());
    const std::string raw = cups.Received(200);
    EXPECT_EQ(raw.rfind("\x1b\x40", 0), 0u);
    EXPECT_NE(raw.find(std::to_string(second.chip)), std::string::npos);
    EXPECT_TRUE(raw.ends_with(std::string("\r\n\r\n\r\n\x1d\x56\x42\x00", 10)));
    tessil_.Signal(SIGTERM);
    EXPECT_EQ(tessil_.Wait(), 0);
}


// The station program killed and started again while cards are read: what the station read while it was down
// comes from the station's memory, and no card arrives twice.
TEST_F(ReadFlow, CardsReadWhileTheStationProgramIsDownComeFromTheStationsMemory) {
    ASSERT_GE(runners_.size(), 7u);
    std::map<int32_t, int> resultLines;  // per chip, over every run of the station program
    const auto count = [&] {
        for (const Runner& r : runners_)
            for (const std::string& l : tessil_.Lines())
                if (IsResultLine(l, r)) ++resultLines[r.chip];
    };
    const auto readLive = [&](const Runner& r) {
        Insert(r);
        ASSERT_FALSE(WaitResult(tessil_, r).empty());
        TakeOut();
    };
    StartServer(0);
    StartSim();
    StartTessil();
    ASSERT_TRUE(tessil_.WaitForAll({"Connected", " SPORTident:"}));
    readLive(runners_[0]);
    readLive(runners_[1]);

    // Killed while a card is read; three more cards while it is down.
    Insert(runners_[2]);
    tessil_.Kill(SIGKILL);
    count();
    TakeOut();
    for (int i = 3; i < 5; ++i) {
        Insert(runners_[i]);
        TakeOut();
    }
    StartTessil();
    ASSERT_FALSE(tessil_.WaitForText("Comparing the station's memory from").empty());
    for (int i = 2; i < 5; ++i) ASSERT_FALSE(WaitResult(tessil_, runners_[i]).empty()) << i;
    // The count may come before the last result line: the server answers after the memory was read to its end.
    ASSERT_TRUE(tessil_.WaitForAll({"card(s) read while the station program was not running, recovered"}));
    readLive(runners_[5]);

    // Ended and started again with nothing new: the live card is compared and left alone.
    tessil_.Signal(SIGTERM);
    ASSERT_EQ(tessil_.Wait(), 0);
    count();
    StartTessil();
    ASSERT_TRUE(tessil_.WaitForAll({"0 card(s) read while the station program was not running"}));
    readLive(runners_[6]);
    tessil_.Signal(SIGTERM);
    ASSERT_EQ(tessil_.Wait(), 0);
    count();

    for (int i = 0; i < 7; ++i) {
        // Card 2 may have been read before the kill; it is sent once either way.
        EXPECT_EQ(resultLines[runners_[i].chip], 1) << "runner " << i << " chip " << runners_[i].chip;
        ExpectArrived(runners_[i]);
    }
}

}  // namespace
}  // namespace orv::test
