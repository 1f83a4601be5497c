// End-to-end: sisim on a pseudo-terminal, the station component on the other side through the Qt serial port
// adapter and Qt timers. Every card kind is read from activation to DataOK; faults travel the real line.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "tessil/link/com_error.h"
#include "tessil/link/qt/com_port.h"
#include "tessil/station/qt/qt_station_io.h"
#include "tessil/station/sportident_data.h"

namespace orv {
namespace {

// A running sisim with its standard input and output on pipes.
class Sisim {
public:
    // The child takes the read end of one pipe as standard input and the write end of the other as
    // standard output, then runs sisim from ORV_BIN_DIR, or "." when that is unset. If either pipe
    // fails, the object keeps pid_ and both descriptors at -1.
    explicit Sisim(std::vector<std::string> args) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            // The child closes the pipe ends it does not use, so only the parent can write its
            // input.
            close(in[1]);
            close(out[0]);
            const std::string bin = std::string(std::getenv("ORV_BIN_DIR") ? std::getenv("ORV_BIN_DIR") : ".") + "/sisim";
            std::vector<char*> argv{const_cast<char*>(bin.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            // _exit runs only if execv fails; it skips the exit handlers and stream flushing
            // copied from the parent by fork.
            _exit(127);
        }
        // The parent closes the child's ends, so closing toSim_ later gives sisim end of file on
        // its input.
        close(in[0]);
        close(out[1]);
        toSim_ = in[1];
        fromSim_ = out[0];
        // Non-blocking reads let Output drain what is there and stop when read returns -1 on an
        // empty pipe, instead of hanging.
        fcntl(fromSim_, F_SETFL, O_NONBLOCK);
    }
    // The pipes are closed first, then SIGTERM is sent, and waitpid reaps the child so no zombie
    // is left.
    ~Sisim() {
        if (toSim_ >= 0) close(toSim_);
        if (fromSim_ >= 0) close(fromSim_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    // A short write fails the test, and the ASSERT returns from Command.
    void Command(const std::string& line) {
        const std::string l = line + "\n";
        ASSERT_EQ(write(toSim_, l.data(), l.size()), static_cast<ssize_t>(l.size()));
    }
    // Collects what sisim printed so far.
    const std::string& Output() {
        char buf[4096];
        ssize_t n;
        while ((n = read(fromSim_, buf, sizeof buf)) > 0) out_.append(buf, static_cast<size_t>(n));
        return out_;
    }
    // sisim's first output line is its device path. If no newline comes within 5 s, find yields
    // npos and the whole output so far is returned.
    std::string Device() {
        WaitUntil([&] { return Output().find('\n') != std::string::npos; }, 5000);
        return out_.substr(0, out_.find('\n'));
    }

    // Between checks, the loop runs Qt events, so the serial port and the station timers deliver
    // data, then sleeps 2 ms. It returns false once more than ms milliseconds have passed.
    static bool WaitUntil(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            usleep(2000);
        }
        return true;
    }

private:
    pid_t pid_ = -1;
    int toSim_ = -1, fromSim_ = -1;
    std::string out_;
};

struct Station {
    // Members are built in declaration order: context, com, port from com, timer from context,
    // then station from port and timer. That order matches what each constructor needs.
    explicit Station(const std::string& device) : port(com), timer(&context), station(port, timer) {
        // Received bytes go to the station. A mode change asks for the system data, and that data
        // asks for the system info, with 1 when the model nibble is below 7 and 0 otherwise.
        // Station info and read cards are collected for the checks.
        com.onReceive = [this](const Bytes& b) { station.OnChunk(b); };
        station.ComPort = device;
        station.OnChangeMode = [this](uint8_t) { station.ReadBSMSysData(); };
        station.OnBSMSysData = [this](const TBSMSystemData& d) { station.ReadSystemInfo(d.ModelNibble < 7 ? 1 : 0); };
        station.OnStationInfo = [this](const TStationInfo& i) { infos.push_back(i); };
        station.OnSICardData = [this](const TSIKaart& c) { cards.push_back(c); };
        // Activation comes last, after every callback is in place.
        station.SetActive(true);
    }
    QObject context;
    ComPort com;
    QtStationPort port;
    QtStationTimer timer;
    TSportIdentData station;
    std::vector<TStationInfo> infos;
    std::vector<TSIKaart> cards;
};

// argc and argv have static storage because QCoreApplication keeps references to them for its
// whole life.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

class PtyReadout : public ::testing::Test {
protected:
    // One QCoreApplication serves the whole suite; it is created only when none exists yet.
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) app = new QCoreApplication(argc, argv);
    }
    static inline QCoreApplication* app = nullptr;
};

TEST_F(PtyReadout, EveryKindFromActivationToDataOK) {
    Sisim sim({"--extended", "--model", "10"});
    const std::string device = sim.Device();
    // rfind with position 0 equal to 0 means the device path starts with "/dev/".
    ASSERT_EQ(device.rfind("/dev/", 0), 0u) << sim.Output();
    Station st(device);
    ASSERT_TRUE(st.station.Active());
    st.station.SetDirectMode();
    ASSERT_TRUE(Sisim::WaitUntil([&] { return !st.infos.empty(); }, 5000)) << sim.Output();
    EXPECT_EQ(st.infos[0].ModelNibble, 10);
    EXPECT_EQ(st.station.MasterModel(), 10);

    // Each row holds the script command, the expected kind, the number and the punch total. The
    // SI8 row has two explicit punches, 31 and 32, so its total is 2.
    struct Card { const char* gen; int kind; int32_t number; int punches; } cards[] = {
        {"gen 5 254321 start=9:00:00 finish=9:40:00 random=30", 5, 254321, 30},
        {"gen 6 812345 start=10:00:00 finish=11:00:00 random=100", 6, 812345, 100},
        {"gen 8 2000123 start=10:00:00 31/10:05:00 32/10:07:30 finish=10:30:00", 8, 2000123, 2},
        {"gen 9 1234567 random=50", 9, 1234567, 50},
        {"gen 15 7123456 random=120", 15, 7123456, 120},
        {"gen 40 4000123 random=20", 40, 4000123, 20},
        {"gen 60 6000123 random=25", 60, 6000123, 25},
    };
    // Each card must reach DataOK with exactly one new card recorded, and must be taken out and
    // seen as CardOut before the next card goes in.
    for (const auto& c : cards) {
        const size_t before = st.cards.size();
        sim.Command(c.gen);
        ASSERT_TRUE(Sisim::WaitUntil([&] { return st.station.Status() == TReadStatus::DataOK; }, 10000))
            << c.gen << "\n" << sim.Output();
        ASSERT_EQ(st.cards.size(), before + 1);
        EXPECT_EQ(st.cards.back().CardKind, c.kind);
        EXPECT_EQ(st.cards.back().CardNumber, c.number);
        EXPECT_EQ(st.cards.back().PunchTotal(), c.punches);
        sim.Command("out");
        ASSERT_TRUE(Sisim::WaitUntil([&] { return st.station.Status() == TReadStatus::CardOut; }, 5000));
    }
    // The station's card text is that of the last card read, the kind 60 card.
    EXPECT_EQ(st.station.CardNumberText(), "6000123");
}

// The faults come in order on one line: a NAK before the first read, a reply split into five
// chunks, and a card pulled out during its read. The card count goes 1, 2 and stays at 2.
TEST_F(PtyReadout, FaultsOnTheLine) {
    Sisim sim({"--extended", "--model", "8"});
    Station st(sim.Device());
    st.station.SetDirectMode();
    ASSERT_TRUE(Sisim::WaitUntil([&] { return !st.infos.empty(); }, 5000)) << sim.Output();

    // A NAK on the first read: one resend after 500 ms, then the card is read.
    sim.Command("nak");
    sim.Command("gen 6 500123 random=40");
    ASSERT_TRUE(Sisim::WaitUntil([&] { return st.cards.size() == 1; }, 10000)) << sim.Output();
    EXPECT_EQ(st.cards[0].PunchTotal(), 40);
    sim.Command("out");
    ASSERT_TRUE(Sisim::WaitUntil([&] { return st.station.Status() == TReadStatus::CardOut; }, 5000));

    // A reply written in five chunks.
    sim.Command("split 5");
    sim.Command("gen 8 2000555 random=10");
    ASSERT_TRUE(Sisim::WaitUntil([&] { return st.cards.size() == 2; }, 10000)) << sim.Output();
    sim.Command("out");
    ASSERT_TRUE(Sisim::WaitUntil([&] { return st.station.Status() == TReadStatus::CardOut; }, 5000));

    // The card pulled out during the read: no card, status CardOut.
    sim.Command("pull");
    sim.Command("gen 6 500124 random=40");
    ASSERT_TRUE(Sisim::WaitUntil([&] { return sim.Output().find("card pulled out") != std::string::npos; }, 5000));
    ASSERT_TRUE(Sisim::WaitUntil([&] { return st.station.Status() == TReadStatus::CardOut; }, 5000));
    EXPECT_EQ(st.cards.size(), 2u);
}

// The legacy model 3 reads a kind 5 image from the source tree's fixture and then a generated kind
// 6 card. sisim's log shows which blocks the station asked for.
TEST_F(PtyReadout, LegacyModel3ReadsKinds5And6) {
    Sisim sim({"--legacy", "--model", "3"});
    Station st(sim.Device());
    st.station.SetDirectMode();
    ASSERT_TRUE(Sisim::WaitUntil([&] { return !st.infos.empty(); }, 5000)) << sim.Output();
    EXPECT_EQ(st.station.MasterModel(), 3);
    const std::string fixture = std::string(std::getenv("ORV_SOURCE_DIR") ? std::getenv("ORV_SOURCE_DIR") : ".") +
                                "/tests/tessil/card/data/kind5.card";
    sim.Command("insert " + fixture);
    ASSERT_TRUE(Sisim::WaitUntil([&] { return st.cards.size() == 1; }, 10000)) << sim.Output();
    EXPECT_EQ(st.cards[0].CardKind, 5);
    ASSERT_TRUE(Sisim::WaitUntil([&] { return sim.Output().find("beep") != std::string::npos; }, 5000));
    sim.Command("out");
    ASSERT_TRUE(Sisim::WaitUntil([&] { return st.station.Status() == TReadStatus::CardOut; }, 5000));
    sim.Command("gen 6 612345 random=70");
    ASSERT_TRUE(Sisim::WaitUntil([&] { return st.cards.size() == 2; }, 10000)) << sim.Output();
    EXPECT_EQ(st.cards[1].PunchTotal(), 70);
    // After the legacy beep the status stays CardOK, because no reply moves it on.
    EXPECT_EQ(st.station.Status(), TReadStatus::CardOK);  // the legacy beep gets no reply
    EXPECT_NE(sim.Output().find("read kind 6 block 8"), std::string::npos);
    EXPECT_NE(sim.Output().find("read kind 6 block 2"), std::string::npos);
}

// A failed open throws a ComError whose text starts with "COMPORT : cannot open", the path and a
// carriage return, and the port stays closed. Sending one byte while closed does nothing, while
// sending an empty message throws.
TEST_F(PtyReadout, FailedOpenNamesThePort) {
    ComPort com;
    com.Settings().port = "/dev/orv-no-such-port";
    try {
        com.Open();
        FAIL() << "opened a missing device";
    } catch (const ComError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("COMPORT : cannot open /dev/orv-no-such-port\r", 0), 0u) << e.what();
    }
    EXPECT_FALSE(com.IsOpen());
    com.Send({0x01});  // nothing happens while closed
    EXPECT_THROW(com.Send({}), ComError);
}

}  // namespace
}  // namespace orv
