// TfLugemine through the real flow: sisim on a pseudo-terminal, the data server on a small event on a port the
// system chooses, cards inserted into the simulator. The window shows the answer, prints the ticket (PDF), and
// a printer that holds its tickets (slower than two seconds a ticket) holds up none of ten readouts; "Start" on a
// port where no station answers says so within 3 seconds.
#include <QLabel>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tessil/flow/qt/station_session.h"
#include "test_data_server.h"
#include "tessil/print/print_job.h"
#include "tessil/ui/readout_window.h"

using namespace orv;

namespace {

// The simulator as a child process: its first output line is the device.
class Sisim {
public:
    bool Start() {
        proc_.setProgram(qEnvironmentVariable("ORV_BIN_DIR") + "/sisim");
        proc_.start();
        if (!proc_.waitForStarted(5000) || !proc_.waitForReadyRead(5000)) return false;
        device_ = QString::fromUtf8(proc_.readLine()).trimmed();
        return !device_.isEmpty();
    }
    ~Sisim() {
        proc_.write("quit\n");
        if (!proc_.waitForFinished(2000)) proc_.kill();
        proc_.waitForFinished(2000);
    }
    void Command(const QString& line) {
        proc_.write((line + "\n").toUtf8());
        proc_.waitForBytesWritten(1000);
    }
    std::string Device() const { return device_.toStdString(); }

private:
    QProcess proc_;
    QString device_;
};

// A slow printer: it holds every ticket until the test lets it go (far longer than two seconds a ticket).
class SlowPrinter final : public TicketPrinter {
public:
    explicit SlowPrinter(std::shared_ptr<std::atomic<int>> printed, std::shared_ptr<std::atomic<bool>> hurry)
        : printed_(std::move(printed)), hurry_(std::move(hurry)) {}
    void Print(const TicketJob&) override {
        while (!*hurry_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++*printed_;
    }
    std::string Name() const override { return "slow"; }

private:
    std::shared_ptr<std::atomic<int>> printed_;
    std::shared_ptr<std::atomic<bool>> hurry_;
};

template <typename Done>
bool WaitFor(int ms, Done done) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done()) return true;
        QThread::msleep(5);
    }
    return done();
}

}  // namespace

class ReadoutWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cardIsAnsweredShownAndPrinted();
    void slowPrinterHoldsUpNoReadout();
    void startOnASilentPortSaysSo();

private:
    ReadoutSetup Setup(const std::string& device, const QString& work) const;

    std::unique_ptr<test::TestDataServer> server_;
};

void ReadoutWindowTest::init() { server_ = std::make_unique<test::TestDataServer>(); }

void ReadoutWindowTest::cleanup() { server_.reset(); }

ReadoutSetup ReadoutWindowTest::Setup(const std::string& device, const QString& work) const {
    ReadoutSetup s;
    s.settings.autoStart = true;
    s.device = device;
    s.host = "127.0.0.1";
    s.port = server_->Port();
    s.workDir = work.toStdString();
    s.programDir = work.toStdString();
    return s;
}

void ReadoutWindowTest::cardIsAnsweredShownAndPrinted() {
    Sisim sim;
    QVERIFY(sim.Start());
    QTemporaryDir work;
    ReadoutSetup setup = Setup(sim.Device(), work.path());
    setup.print.on = true;
    setup.print.layout = {"-- A5 spets --", "", LayoutKind::A5};
    setup.print.target = "pdf:" + work.filePath("tickets").toStdString();
    TfLugemine w(setup);
    w.show();
    QVERIFY(WaitFor(15000, [&] { return !w.ReconnectShown(); }));
    // The station is ready once it has told who it is.
    QVERIFY(WaitFor(15000, [&] { return w.LogText().contains(" SPORTident:"); }));
    sim.Command("gen 5 1001 start=10:00:00 finish=10:30:00 31/10:05:00 32/10:10:00 33/10:20:00");
    QVERIFY(WaitFor(20000, [&] { return w.Session().Flow().LastPrinted().has_value(); }));
    QVERIFY2(w.LogText().contains("1001"), qPrintable(w.LogText()));
    QCOMPARE(w.WaitingText(), QString("Readouts waiting to be sent: 0"));
    w.Desk().WaitIdle();
    w.close();
    const QStringList pdfs = QDir(work.filePath("tickets")).entryList({"*.pdf"});
    QCOMPARE(pdfs.size(), 1);
    QVERIFY(pdfs[0].startsWith("a5_1001_"));
}

void ReadoutWindowTest::slowPrinterHoldsUpNoReadout() {
    Sisim sim;
    QVERIFY(sim.Start());
    QTemporaryDir work;
    TfLugemine w(Setup(sim.Device(), work.path()));
    w.show();
    auto printed = std::make_shared<std::atomic<int>>(0);
    auto hurry = std::make_shared<std::atomic<bool>>(false);
    w.Desk().UsePrinter(std::make_unique<SlowPrinter>(printed, hurry));
    // Whatever happens below, the printer is let go before the window closes its print queue.
    const std::unique_ptr<std::atomic<bool>, void (*)(std::atomic<bool>*)> release(hurry.get(),
                                                                                 [](std::atomic<bool>* h) { *h = true; });
    QVERIFY(WaitFor(15000, [&] { return !w.ReconnectShown() && w.LogText().contains(" SPORTident:"); }));
    int answered = 0;
    const auto show = w.Session().Flow().observer.answered;
    w.Session().Flow().observer.answered = [&answered, show](const ResultReply& r) {
        ++answered;
        show(r);
    };
    const char* chips[] = {"1001", "1002", "1003", "1004"};
    for (int i = 0; i < 10; ++i) {
        const int before = answered;
        sim.Command(QString("gen 5 %1 start=10:00:00 finish=10:%2:00 31/10:05:00 32/10:10:00 33/10:20:00")
                        .arg(chips[i % 4])
                        .arg(30 + i % 4));  // a card read again brings the same punches
        QVERIFY2(WaitFor(15000, [&] { return answered > before; }), qPrintable(w.LogText()));
        sim.Command("out");
        // The next card goes in once the station has seen this one leave.
        QVERIFY(WaitFor(15000, [&] { return w.Session().Station().Status() == TReadStatus::CardOut; }));
    }
    // Ten readouts answered and nothing waits to be sent, while the printer has not finished a single ticket.
    QCOMPARE(answered, 10);
    QCOMPARE(printed->load(), 0);
    QCOMPARE(w.Session().Flow().Status().waiting, size_t{0});
    QCOMPARE(w.Desk().Waiting(), size_t{10});
    *hurry = true;
    w.Desk().WaitIdle();
    QCOMPARE(printed->load(), 10);
    w.close();
}

// A pseudo-terminal nobody answers on: "Start" opens it without an error, and within 3 seconds the log and the
// status bar say that no station answers there.
void ReadoutWindowTest::startOnASilentPortSaysSo() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const std::string device = ::ptsname(master);
    QTemporaryDir work;
    ReadoutSetup setup = Setup(device, work.path());
    setup.settings.autoStart = false;
    TfLugemine w(setup);
    w.show();
    auto* start = w.findChild<QPushButton*>("btnStation");
    QVERIFY(start);
    QElapsedTimer t;
    t.start();
    start->click();
    const bool said = WaitFor(5000, [&] { return w.LogText().contains("No station answers on " + QString::fromStdString(device)); });
    const qint64 took = t.elapsed();
    QVERIFY2(said, qPrintable(w.LogText()));
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    QVERIFY(w.findChild<QStatusBar*>()->currentMessage().startsWith("No station answers"));
    w.close();
    ::close(master);
}

QTEST_MAIN(ReadoutWindowTest)
#include "readout_window_test.moc"
