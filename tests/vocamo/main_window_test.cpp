// Vocamo's main window against a scripted data server: the connect sequence fills the title
// and the class chooser, classes open once each (at most nine), a class without runners
// gives the message and no window, a push marks the runner's row, a push during a load is
// kept (class and relay windows), a slow server never freezes the window, the push
// connection keeps alive, and an unreachable server gives the message. A class window opens wide
// enough for its board and lists; with English chosen every caption is English.
#include <QAbstractButton>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QtCharts/QChartView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <ctime>

#include "script_server.h"
#include "vocamo/ui/class_window.h"
#include "vocamo/ui/main_window.h"
#include "vocamo/ui/relay_window.h"
#include "vocamo/ui/runner_window.h"

using namespace orv;
using orv::tools::ScriptServer;

namespace {

int NowSeconds() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// Zero time two hours ago (at least midnight); H21 has one finisher and two on the course. As a
// relay event it has the one relay class REL, whose team 5 is loaded slowly.
class FakeDataServer {
public:
    explicit FakeDataServer(bool relay = false)
        : zero_(std::max(0, NowSeconds() - 7200)),
          relay_(relay),
          server_([this](const std::string& line, ScriptServer::Session& s) { Answer(line, s); }) {}
    int Port() const { return server_.Port(); }
    int ZeroSeconds() const { return zero_; }
    ScriptServer& Server() { return server_; }

private:
    void Answer(const std::string& line, ScriptServer::Session& s) {
        if (line == "n Vocamo") return s.SendLine("OK");
        if (line == "a 0") return s.SendLine("A " + std::to_string(NowSeconds() * 100));
        if (line == "i 0")
            return s.SendLine("I 1;2026-06-14;Tartu;Test event;" + std::to_string(zero_) + ";0;" + (relay_ ? "R" : "I") +
                              ";");
        if (relay_ && line == "k 0") {
            s.SendLine("K REL;105;5000;10;100");
            return s.SendLine("L 1");
        }
        if (line == "v 1;REL") {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            s.SendLine("V 5;1;REL;Team Five;Second;T5;Ann Ox;-1;Bob Kask;-1");
            return s.SendLine("L 1");
        }
        if (line == "k 0") {
            for (const char* k : {"K H21;101;5200;14;180", "K D21;102;4100;11;120", "K X;103;0;0;0", "K SLOW;104;1;1;1"})
                s.SendLine(k);
            return s.SendLine("L 4");
        }
        if (line == "c 1;H21") {
            s.SendLine("C 1;1;H21;Ann;Ox;Tartu OK;0;360000;360000;101;0;");
            s.SendLine("C 2;1;H21;Bob;Kask;Kobras;60000;-1;-1;101;0;");
            s.SendLine("C 3;1;H21;Cid;Saar;Ilves;120000;-1;-1;101;0;");
            return s.SendLine("L 3");
        }
        if (line == "c 1;D21") {
            s.SendLine("C 11;1;D21;Eva;Mets;Saue OK;0;-1;-1;102;0;");
            return s.SendLine("L 1");
        }
        if (line == "c 1;X") return s.SendLine("L 0");
        // Names and clubs as long as real ones get.
        if (line == "c 1;LONG") {
            s.SendLine("C 31;1;LONG;Christopher-Alexander;Vanaveskimäe;Orienteerumisklubi Kobras;0;412345;412345;"
                       "101;0;");
            s.SendLine("C 32;1;LONG;Maria-Magdaleena;Kõrvemaa-Põldsaar;Tallinna OK Ilves;60000;-1;-1;101;0;");
            s.SendLine("C 33;1;LONG;Bartholomew;Featherstonehaugh;Spordiklubi Saue;120000;-1;-1;101;0;");
            return s.SendLine("L 3");
        }
        if (line == "c 1;SLOW") {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            s.SendLine("C 21;1;SLOW;Sue;Slow;Club;0;-1;-1;104;0;");
            return s.SendLine("L 1");
        }
        if (line.rfind("r ", 0) == 0) return s.SendLine("L 0");
        s.SendLine("ERR");
    }
    int zero_;
    bool relay_;
    ScriptServer server_;
};

SpeakerSettings SettingsFor(int port) {
    SpeakerSettings s;
    s.port = std::to_string(port);
    s.push = true;
    s.clockReminder = false;
    return s;
}

QMessageBox* Message(TfSpiiker& w) { return w.findChild<QMessageBox*>("speakerMessage"); }

// Every caption a window shows: titles, menus, buttons, labels, tabs, column headers, hints,
// chart axes.
QStringList Captions(QWidget& root) {
    QStringList out{root.windowTitle()};
    for (auto* m : root.findChildren<QMenu*>()) out << m->title();
    for (auto* a : root.findChildren<QAction*>()) out << a->text();
    for (auto* b : root.findChildren<QAbstractButton*>()) out << b->text() << b->toolTip();
    for (auto* l : root.findChildren<QLabel*>()) out << l->text() << l->toolTip();
    for (auto* e : root.findChildren<QLineEdit*>()) out << e->placeholderText() << e->toolTip();
    for (auto* c : root.findChildren<QComboBox*>()) out << c->toolTip();
    for (auto* d : root.findChildren<QDockWidget*>()) out << d->windowTitle();
    for (auto* t : root.findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i) out << t->tabText(i);
    for (auto* g : root.findChildren<QTableWidget*>())
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->horizontalHeaderItem(c)) out << g->horizontalHeaderItem(c)->text();
    for (auto* v : root.findChildren<QChartView*>())
        for (auto* axis : v->chart()->axes()) out << axis->titleText();
    for (auto* sub : root.findChildren<QMdiSubWindow*>()) out << sub->windowTitle();
    return out;
}

// Captions that still carry an Estonian word.
QStringList EstonianCaptions(QWidget& root) {
    static const QStringList words{"Sulg",    "Uuenda",  "Klass",   "Rada",    "meetrit", "Metsas",  "Stardi",
                                   "Jooksva", "Tulemus", "Summa",   "Kaotus",  "henda",   "Kaskaad", "Kõrvuti",
                                   "Loobu",   "Vahetus", "Tänane",  "Ava ",    "Klubi",   "etapp",   "Võistk",
                                   "Koht",    "Aeg",     "Nimi",    "Logi",    "Otsi",    "Vali",    "Graafik",
                                   "Seaded",  "Kaugus",  "Kohalik", "Ootan",   "Paiguta", "Avab",    "Serveri",
                                   "Spiiker", "Päev"};
    QStringList out;
    for (const QString& caption : Captions(root)) {
        const bool estonian = caption == "KP" || caption == "Nr" ||
                              std::any_of(words.begin(), words.end(), [&](const QString& w) { return caption.contains(w); });
        if (estonian) out << caption;
    }
    return out;
}

// The page scrolls sideways: something is cut at the right edge.
bool ScrollsSideways(QAbstractScrollArea* page) { return page->horizontalScrollBar()->maximum() > 0; }

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void ConnectSequenceFillsTitleAndChooser() {
        FakeDataServer server;
        TfSpiiker w(SettingsFor(server.Port()));
        QCOMPARE(w.windowTitle(), QString("Vocamo 2011 (O*V)"));
        QVERIFY(!w.ClassButton()->isEnabled());
        QSignalSpy done(&w, &TfSpiiker::connectFinished);
        w.ConnectSequence();
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QCOMPARE(w.windowTitle(), QString("Spiiker - Test event"));
        QCOMPARE(w.ClassChooser()->count(), 4);
        QCOMPARE(w.ClassChooser()->itemText(0), QString("D21"));  // sorted
        QCOMPARE(w.ClassChooser()->currentText(), QString("D21"));
        QVERIFY(w.ClassButton()->isEnabled());
        QVERIFY(!Message(w));  // no reminder: switched off
        QTRY_VERIFY(w.Push().Registered());
    }

    void ClassesOpenOnceAndEmptyClassGivesTheMessage() {
        FakeDataServer server;
        TfSpiiker w(SettingsFor(server.Port()));
        w.ConnectSequence();
        QTRY_VERIFY(w.ClassButton()->isEnabled());
        w.ClassChooser()->setCurrentText("H21");
        w.OpenClass();
        QTRY_COMPARE(w.ClassWindows().size(), size_t(1));
        TfKlass* k = w.ClassWindows().front();
        QTRY_VERIFY(!k->Loading());
        QCOMPARE(k->Caption(), QString("H21         [Rada: 5200 meetrit, 14 KP]"));
        w.OpenClass();  // already open: brought to the front
        QTest::qWait(100);
        QCOMPARE(w.ClassWindows().size(), size_t(1));

        w.ClassChooser()->setCurrentText("X");
        w.OpenClass();
        QTRY_VERIFY(Message(w));
        QCOMPARE(Message(w)->text(), QString("Klassi X stardiprotokoll on loosimata! Ei saa midagi näidata."));
        QTRY_COMPARE(w.Area()->subWindowList().size(), qsizetype(1));
        Message(w)->close();
        QTRY_VERIFY(!Message(w));

        // A load that failed says so: the class may well be drawn.
        w.ClassChooser()->setCurrentText("BAD");
        w.OpenClass();
        QTRY_VERIFY(Message(w));
        QCOMPARE(Message(w)->text(), QString("BAD: Laadimine ebaõnnestus: ERR"));
        QTRY_COMPARE(w.Area()->subWindowList().size(), qsizetype(1));
    }

    void PushMarksTheRunnersRow() {
        FakeDataServer server;
        TfSpiiker w(SettingsFor(server.Port()));
        w.ConnectSequence();
        QTRY_VERIFY(w.ClassButton()->isEnabled());
        QTRY_VERIFY(w.Push().Registered());
        w.ClassChooser()->setCurrentText("H21");
        w.OpenClass();
        QTRY_COMPARE(w.ClassWindows().size(), size_t(1));
        TfKlass* k = w.ClassWindows().front();
        QTRY_VERIFY(!k->Loading());
        QCOMPARE(k->Board().Rows().size(), size_t(2));
        // Two notifications in one piece: both apply.
        server.Server().PushRaw("Z 2;420000;-2;0\r\nZ 3;500000;-1;0\r\n");
        QTRY_VERIFY(k->Grid()->item(1, 0) && k->Grid()->item(1, 0)->text() == "F");
        QCOMPARE(k->Grid()->item(0, 0)->text(), QString("OK"));
        QCOMPARE(k->Grid()->item(0, 4)->text(), QString("  2"));
        QCOMPARE(k->Board().Results().size(), size_t(3));
    }

    void DroppedPushConnectionIsReopenedAndClassesReloaded() {
        FakeDataServer server;
        TfSpiiker w(SettingsFor(server.Port()));
        w.Push().SetRetryMs(200);
        w.ConnectSequence();
        QTRY_VERIFY(w.Push().Registered());
        w.ClassChooser()->setCurrentText("H21");
        w.OpenClass();
        QTRY_COMPARE(w.ClassWindows().size(), size_t(1));
        QTRY_VERIFY(!w.ClassWindows().front()->Loading());
        auto loads = [&] {
            const auto lines = server.Server().Received();
            return std::count(lines.begin(), lines.end(), std::string("c 1;H21"));
        };
        const auto before = loads();
        server.Server().DropAll();
        QTRY_VERIFY(!w.Push().Registered());
        QTRY_VERIFY(w.Push().Registered());
        QTRY_VERIFY(w.LogPane()->toPlainText().contains("Push ühendus taastatud"));
        // The request connection dropped too: it logs in again and the class is reloaded once.
        QTRY_COMPARE(loads(), before + 1);
        QTest::qWait(200);
        QCOMPARE(loads(), before + 1);
    }

    // The push connection only ever receives. After a network outage the server has long closed
    // its end and nothing would ever tell this one: keep-alive probes notice it and it is reopened.
    void PushConnectionKeepsAliveSoALostServerIsNoticed() {
        FakeDataServer server;
        TfSpiiker w(SettingsFor(server.Port()));
        w.ConnectSequence();
        QTRY_VERIFY(w.Push().Registered());
        const int fd = static_cast<int>(w.Push().Descriptor());
        const struct {
            int level, name, expected;
        } options[] = {{SOL_SOCKET, SO_KEEPALIVE, 1},
                       {IPPROTO_TCP, TCP_KEEPIDLE, 30},
                       {IPPROTO_TCP, TCP_KEEPINTVL, 5},
                       {IPPROTO_TCP, TCP_KEEPCNT, 6}};
        for (const auto& o : options) {
            int value = 0;
            socklen_t len = sizeof value;
            QCOMPARE(::getsockopt(fd, o.level, o.name, &value, &len), 0);
            QCOMPARE(value, o.expected);
        }
    }

    void SlowServerNeverFreezesTheWindow() {
        FakeDataServer server;
        TfSpiiker w(SettingsFor(server.Port()));
        w.ConnectSequence();
        QTRY_VERIFY(w.ClassButton()->isEnabled());
        w.ClassChooser()->setCurrentText("SLOW");
        QElapsedTimer t;
        t.start();
        w.OpenClass();
        QVERIFY(t.elapsed() < 500);  // the request waits on its own thread
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        QTRY_COMPARE_WITH_TIMEOUT(w.ClassWindows().size(), size_t(1), 5000);
        QTRY_VERIFY(!w.ClassWindows().front()->Loading());
        QVERIFY(ticks >= 10);  // the event loop ran while the reply was awaited
    }

    // A runner finishes while the class is being loaded: the reply was made before the result was
    // stored, and the window had nothing yet to apply the notification to. It must not be lost.
    void ResultPushedWhileTheClassLoadsIsKept() {
        FakeDataServer server;
        TfSpiiker w(SettingsFor(server.Port()));
        w.ConnectSequence();
        QTRY_VERIFY(w.Push().Registered());
        w.ClassChooser()->setCurrentText("SLOW");
        w.OpenClass();
        QTRY_COMPARE(w.ClassWindows().size(), size_t(1));
        TfKlass* k = w.ClassWindows().front();
        QVERIFY(k->Loading());
        server.Server().Push("Z 21;500000;-2;0");
        QTRY_VERIFY_WITH_TIMEOUT(!k->Loading(), 5000);
        QTRY_COMPARE(k->Board().Results().size(), size_t(1));
        QVERIFY(QString::fromStdString(k->Board().Results().front()).contains("Sue Slow"));
    }

    void RelayResultPushedWhileTheTeamsLoadIsKept() {
        FakeDataServer server(true);
        TfSpiiker w(SettingsFor(server.Port()));
        w.ConnectSequence();
        QTRY_VERIFY(w.Push().Registered());
        w.ClassChooser()->setCurrentText("REL");
        w.OpenClass();
        QTRY_COMPARE(w.RelayWindows().size(), size_t(1));
        TfTeade* t = w.RelayWindows().front();
        QVERIFY(t->Loading());
        // Team 5's first leg finishes an hour after the zero time while the teams are still loading.
        server.Server().Push("Z 15;" + std::to_string((server.ZeroSeconds() + 3600) * 100) + ";-2;0");
        QTRY_VERIFY_WITH_TIMEOUT(!t->Loading(), 5000);
        QTRY_COMPARE(t->Board().Teams().size(), size_t(1));
        QTRY_COMPARE(t->Board().Teams().front().legs[1].legTime, 360000);
    }

    void UnreachableServerGivesTheMessage() {
        int port = 0;
        {
            ScriptServer probe([](const std::string&, ScriptServer::Session&) {});
            port = probe.Port();
        }
        SpeakerSettings s = SettingsFor(port);
        TfSpiiker w(s);
        QSignalSpy done(&w, &TfSpiiker::connectFinished);
        w.ConnectSequence();
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QVERIFY(Message(w));
        // The message names the address it tried.
        QCOMPARE(Message(w)->text(), QString("Ei saa serveriga ühendust! (127.0.0.1:%1)").arg(port));
        QVERIFY(!w.ClassButton()->isEnabled());
        QCOMPARE(w.ClassChooser()->count(), 0);
        Message(w)->close();
        QTRY_VERIFY(!Message(w));

        // The server typed into the window is the one tried next.
        FakeDataServer server;
        w.ServerAddress()->setText("localhost");
        w.ServerPort()->setText(QString::number(server.Port()));
        w.ConnectSequence();
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(done.at(1).at(0).toBool(), true);
        QCOMPARE(w.ClassChooser()->count(), 4);
    }

    // Long names and clubs in large fonts: the board's columns and the lines of the lists fit the window as it
    // opens.
    void ClassWindowOpensWideEnoughForItsColumns() {
        FakeDataServer server;
        SpeakerSettings s = SettingsFor(server.Port());
        s.fontSize = 16;  // fonts a speaker reads from a distance
        s.gridFontSize = 16;
        TfSpiiker w(s);
        w.show();
        w.ConnectSequence();
        QTRY_VERIFY(w.ClassButton()->isEnabled());
        w.ClassChooser()->setCurrentText("LONG");
        w.OpenClass();
        QTRY_COMPARE(w.ClassWindows().size(), size_t(1));
        TfKlass* k = w.ClassWindows().front();
        QTRY_VERIFY(!k->Loading());
        QTRY_VERIFY(k->parentWidget()->isVisible());
        QVERIFY(k->width() <= w.Area()->viewport()->width());
        for (const int page : {TfKlass::kStartPage, TfKlass::kCurrentPage, TfKlass::kResultsPage}) {
            k->SelectPage(page);
            auto* view = page == TfKlass::kCurrentPage ? k->Grid()
                                                       : qobject_cast<QAbstractScrollArea*>(k->Tabs()->widget(page));
            QVERIFY(view);
            QTest::qWait(50);
            QVERIFY2(!ScrollsSideways(view), qPrintable(QString("page %1, window %2 wide").arg(page).arg(k->width())));
        }
    }

    void EnglishCaptionsEverywhere() {
        FakeDataServer server;
        SpeakerSettings s = SettingsFor(server.Port());
        s.language = 1;
        s.debug = true;
        TfSpiiker w(s);
        w.show();
        w.ConnectSequence();
        QTRY_VERIFY(w.ClassButton()->isEnabled());
        w.ClassChooser()->setCurrentText("H21");
        w.OpenClass();
        QTRY_COMPARE(w.ClassWindows().size(), size_t(1));
        TfKlass* k = w.ClassWindows().front();
        QTRY_VERIFY(!k->Loading());
        k->SelectChartMode(ChartMode::Running);
        QTRY_VERIFY(!k->ChartView()->chart()->axes().isEmpty());
        QCOMPARE(EstonianCaptions(w), QStringList());
        QVERIFY(!w.LogPane()->toPlainText().contains("Seaded"));

        tIndivTulemus runner;
        runner.number = 2;
        runner.name = "Bob Kask";
        runner.className = "H21";
        runner.outOfCompetition = true;
        TfAndmed card(runner, "123456", 1);
        QCOMPARE(EstonianCaptions(card), QStringList());
        QVERIFY2(!card.InfoText().contains("Klubi") && !card.InfoText().contains("Tulemus") &&
                     !card.InfoText().contains("Väljaspool"),
                 qPrintable(card.InfoText()));

        FakeDataServer relayServer(true);
        SpeakerSettings relaySettings = SettingsFor(relayServer.Port());
        relaySettings.language = 1;
        TfSpiiker relay(relaySettings);
        relay.show();
        relay.ConnectSequence();
        QTRY_VERIFY(relay.ClassButton()->isEnabled());
        relay.ClassChooser()->setCurrentText("REL");
        relay.OpenClass();
        QTRY_COMPARE(relay.RelayWindows().size(), size_t(1));
        QTRY_VERIFY_WITH_TIMEOUT(!relay.RelayWindows().front()->Loading(), 5000);
        QCOMPARE(EstonianCaptions(relay), QStringList());
    }

    void NumberSearchIgnoresWhatIsNotANumber() {
        FakeDataServer server;
        TfSpiiker w(SettingsFor(server.Port()));
        w.ConnectSequence();
        QTRY_VERIFY(w.Push().Registered());
        const auto before = server.Server().Received().size();
        for (const char* text : {"12a", "0", "-3", ""}) w.SearchNumber(text);
        QTest::qWait(100);
        QCOMPARE(server.Server().Received().size(), before);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
