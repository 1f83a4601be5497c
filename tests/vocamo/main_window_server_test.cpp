// Vocamo's main window against the real data server: a server that does not push is shown as
// sending no live updates; a full server turns the push connection away ("server full"), and
// once it gets through the classes are reloaded, so a readout made meanwhile appears; the
// English interface has no Estonian left in the window's menus, buttons and captions.
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "../support/server_thread.h"
#include "event_fixture.h"
#include "line_client.h"
#include "vocamo/ui/class_window.h"
#include "vocamo/ui/main_window.h"
#include "vocamo/ui/speaker_texts.h"

using namespace orv;

namespace {

// Points the window at the loopback port with pushing asked for and the clock reminder off, so no
// reminder message gets in the way of the checks; language 1 is the English interface, as the last
// test shows.
SpeakerSettings SettingsFor(int port, int language = 0) {
    SpeakerSettings s;
    s.port = std::to_string(port);
    s.push = true;
    s.clockReminder = false;
    s.language = language;
    return s;
}

// Passes 0 as the first loopback setting and reads the port back through Port(), so each test asks
// its own server instance for the port to use.
class Server : public orv::test::ServerThread {
public:
    Server(const std::string& dir, int maxClients, bool push)
        : ServerThread(dir, orv::test::LoopbackSettings(0, maxClients, push)) {}
};

}  // namespace

class MainWindowServerTest : public QObject {
    Q_OBJECT
private slots:
    void ServerWithoutPushIsShown() {
        orv::test::ServerEventFixture fx;
        // Runs once per interface language, each time with a new server and window; the expected
        // text comes from TextsFor(language), so the Estonian and the English wording are both
        // checked.
        for (int language : {0, 1}) {
            Server server(fx.Dir(), 6, false);
            QVERIFY(server.StartError().empty());
            TfSpiiker w(SettingsFor(server.Port(), language));
            w.ConnectSequence();
            // Waits for the push registration first, because the live-state text is only checked
            // after the push request has been answered.
            QTRY_VERIFY(w.Push().Registered());
            QTRY_COMPARE(w.LiveState()->text(), TextsFor(language).noLiveUpdates);
            QTRY_VERIFY(server.LogHas("asked for pushes, but pushing is off"));
        }
        // With pushing on nothing is said.
        Server server(fx.Dir(), 6, true);
        TfSpiiker w(SettingsFor(server.Port()));
        w.ConnectSequence();
        QTRY_VERIFY(w.Push().Registered());
        // QTRY cannot prove that something stays absent, so a short fixed wait gives the window
        // time to set any text before the caption is checked to be empty.
        QTest::qWait(100);
        QCOMPARE(w.LiveState()->text(), QString());
    }

    void PushConnectionThroughAfterAFullServerReloadsTheClasses() {
        orv::test::ServerEventFixture fx;
        // Two places only: the station takes one and the window's request connection the other, so
        // the push connection finds the server full.
        Server server(fx.Dir(), 2, true);
        QVERIFY(server.StartError().empty());
        orv::test::LineClient station(server.Port());
        QCOMPARE(QString::fromStdString(station.ReadLine()), QString("O*V Welcome to ResultService"));
        QCOMPARE(QString::fromStdString(station.Ask("si")), QString("OK"));
        TfSpiiker w(SettingsFor(server.Port()));
        // A short retry interval lets the push connection try again often enough to get through
        // within the test's timeouts.
        w.Push().SetRetryMs(200);
        w.ConnectSequence();  // the request connection takes the last place: the push connection is turned away
        QTRY_VERIFY(w.ClassButton()->isEnabled());
        QTRY_COMPARE(w.LiveState()->text(), QString("server full"));
        QTRY_VERIFY(server.LogHas("server full, 2 clients connected"));
        w.ClassChooser()->setCurrentText("H21");
        w.OpenClass();
        QTRY_COMPARE(w.ClassWindows().size(), size_t(1));
        TfKlass* k = w.ClassWindows().front();
        QTRY_VERIFY(!k->Loading());
        // Empty results before the readout, so results seen later can only come from the reload
        // made after the push connection gets through.
        QVERIFY(k->Board().Results().empty());
        // A readout while the speaker hears nothing, then the station leaves.
        QCOMPARE(QString::fromStdString(station.Ask("s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300").substr(0, 7)),
                 QString("S 1001;"));
        // The station's quit frees a place, and the push connection is given up to 10000 ms to
        // register.
        station.Send("quit");
        QTRY_VERIFY_WITH_TIMEOUT(w.Push().Registered(), 10000);
        QTRY_VERIFY(!k->Board().Results().empty());
        QVERIFY(QString::fromStdString(k->Board().Results().front()).contains("00:08:20"));
        // Once the push connection is registered, the "server full" text is cleared.
        QCOMPARE(w.LiveState()->text(), QString());
    }

    void EnglishWindowHasNoEstonianCaptions() {
        orv::test::ServerEventFixture fx;
        Server server(fx.Dir(), 6, true);
        TfSpiiker w(SettingsFor(server.Port(), 1));
        w.ConnectSequence();
        QTRY_VERIFY(w.ClassButton()->isEnabled());
        QStringList texts;
        // Collects captions from the menu bar's menus and two levels of submenus.
        for (QAction* a : w.menuBar()->actions()) {
            texts << a->text();
            if (a->menu())
                for (QAction* b : a->menu()->actions()) {
                    texts << b->text();
                    if (b->menu())
                        for (QAction* c : b->menu()->actions()) texts << c->text();
                }
        }
        for (QPushButton* b : w.findChildren<QPushButton*>()) texts << b->text() << b->toolTip();
        texts << w.windowTitle();
        w.ClassChooser()->setCurrentText("H21");
        w.OpenClass();
        QTRY_COMPARE(w.ClassWindows().size(), size_t(1));
        texts << w.ClassWindows().front()->Caption();
        const QString all = texts.join("|");
        // Each word is looked for as a case-insensitive substring of all captions joined with "|",
        // and a failure prints the word together with every caption.
        for (const char* estonian : {"Ühenda", "Kaskaad", "Kõrvuti", "Klass", "Uuenda", "Stardiprotokoll", "Tulemused",
                                     "Graafik", "Sulge", "Otsi", "Rada", "meetrit", "Spiiker", "Päev"})
            QVERIFY2(!all.contains(estonian, Qt::CaseInsensitive), qPrintable(QString(estonian) + " in " + all));
        QVERIFY2(all.contains("Speaker - Race one"), qPrintable(all));
        // The class window's caption gives the course length and control count in English.
        QVERIFY2(all.contains("[Course: 5000 metres, 3 controls]"), qPrintable(all));
    }
};

QTEST_MAIN(MainWindowServerTest)
#include "main_window_server_test.moc"
