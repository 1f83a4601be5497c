// Server window: starting the data server, a real TCP client in the client list and its
// disconnection, the race selector locked while the server runs, start errors.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "orvalis/db/tdm_data.h"
#include "orvalis/ui/main/main_window.h"
#include "orvalis/ui/main/server_window.h"

using namespace orv;

// Runs the server window against one event database, created once in initTestCase for 2 races.
// TfServerMain takes a callback that builds the DataServerConfig when the server starts, so the
// race is read at start time; Config binds to the local host, and port 0 lets the system choose.
// Real QTcpSocket clients connect, read the greeting, name themselves and are disconnected from
// the client list, with QTest::qWaitFor letting the event loop deliver the traffic. RunningChanged
// drives the main window's race selector, and the web service, built from its own callback,
// follows the data server on and off.
class ServerWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    FixedClock clock_;

    // Port and race come from the caller; the event directory is the shared temp dir.
    DataServerConfig Config(int port, int race) {
        DataServerConfig c;
        c.eventDir = dir_.path().toStdString();
        c.race = race;
        c.settings.port = port;
        c.address = QHostAddress::LocalHost;
        return c;
    }

private slots:
    // Creates the database files that each test's server then opens.
    void initTestCase() { TdmData::Open(dir_.path().toStdString(), {}, 2, clock_); }

    void clientAppearsAndIsDisconnected() {
        TfResMain main;
        main.SetDays(2);
        main.SetActiveDay(2);
        int race = 0;
        // The callback runs on start, so race records the active day at that moment.
        TfServerMain w([&] { race = main.ActiveDay(); return Config(0, race); }, clock_);
        w.SetQuiet(true);
        // Locks the selector while the server runs and frees it when the server stops.
        connect(&w, &TfServerMain::RunningChanged, &main, [&](bool on) { main.SetRaceSelectorEnabled(!on); });

        w.ServerCheck().setChecked(true);  // "START Server service"
        // Ticking the box starts the server at once, since Running is already true on the next
        // line.
        QVERIFY(w.Running());
        QCOMPARE(race, 2);
        QCOMPARE(w.Server()->Race(), 2);
        QVERIFY(!main.RaceSelectorEnabled());

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, w.Server()->Port());
        QVERIFY(client.waitForConnected(3000));
        QVERIFY(QTest::qWaitFor(
            [&] { return client.canReadLine() || (client.waitForReadyRead(10) && client.canReadLine()); }));
        QCOMPARE(client.readLine().trimmed(), QByteArray("O*V Welcome to ResultService"));
        QVERIFY(QTest::qWaitFor([&] { return w.ClientLines().size() == 1; }));
        QVERIFY(w.ClientLines()[0].startsWith("127.0.0.1/"));
        // A client that has sent no name shows NA at the end of its line.
        QVERIFY(w.ClientLines()[0].endsWith(" NA"));
        QVERIFY(QTest::qWaitFor([&] { return w.Log().toPlainText().contains("Client connected."); }));

        w.Clients().setCurrentIndex(w.Clients().model()->index(0, 0));
        // The server sends QUIT before it closes the socket, and the line leaves the list.
        w.DisconnectSelected();
        QByteArray rest;
        QVERIFY(QTest::qWaitFor([&] {
            client.waitForReadyRead(10);
            rest += client.readAll();
            return client.state() == QAbstractSocket::UnconnectedState;
        }));
        QVERIFY(rest.contains("QUIT"));
        QVERIFY(QTest::qWaitFor([&] { return w.ClientLines().isEmpty(); }));

        w.ServerCheck().setChecked(false);
        QVERIFY(!w.Running());
        QVERIFY(main.RaceSelectorEnabled());
    }

    void disconnectHitsTheClientShownAtTheLine() {
        TfServerMain w([&] { return Config(0, 1); }, clock_);
        w.SetQuiet(true);
        QVERIFY(w.StartServer());
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 1; i <= 3; ++i) {
            auto c = std::make_unique<QTcpSocket>();
            c->connectToHost(QHostAddress::LocalHost, w.Server()->Port());
            QVERIFY(c->waitForConnected(3000));
            // "n C<i>" names the client, so its line ends with that name.
            c->write(QString("n C%1\r\n").arg(i).toLatin1());
            QVERIFY(QTest::qWaitFor(
                [&] { return w.ClientLines().size() == i && w.ClientLines()[0].endsWith(QString(" C%1").arg(i)); }));
            clients.push_back(std::move(c));
        }
        w.Clients().setCurrentIndex(w.Clients().model()->index(1, 0));  // newest first: C3, C2, C1
        // Row 1 is C2, the second socket, so only clients[1] is dropped.
        w.DisconnectSelected();
        QVERIFY(QTest::qWaitFor([&] { return clients[1]->state() == QAbstractSocket::UnconnectedState; }));
        QVERIFY(QTest::qWaitFor([&] { return w.ClientLines().size() == 2; }));
        QVERIFY(w.ClientLines()[0].endsWith(" C3"));
        QVERIFY(w.ClientLines()[1].endsWith(" C1"));
        QCOMPARE(clients[0]->state(), QAbstractSocket::ConnectedState);
        QCOMPARE(clients[2]->state(), QAbstractSocket::ConnectedState);
        w.StopServer();
    }

    void startErrorIsReportedAndTheBoxCleared() {
        QTcpServer blocker;
        // The blocker holds the port, so the server cannot listen on it.
        QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
        TfServerMain w([&] { return Config(blocker.serverPort(), 1); }, clock_);
        w.SetQuiet(true);
        int changes = 0;
        connect(&w, &TfServerMain::RunningChanged, [&] { ++changes; });
        // The failed start unticks the box, sets LastError and emits no RunningChanged.
        w.ServerCheck().setChecked(true);
        QVERIFY(!w.Running());
        QVERIFY(!w.ServerCheck().isChecked());
        QVERIFY(!w.LastError().isEmpty());
        QCOMPARE(changes, 0);
    }

    void newestLogLineIsOnTop() {
        TfServerMain w([&] { return Config(0, 1); }, clock_);
        w.LogLine("first");
        w.LogLine("second");
        // Log lines appear only after the event loop runs, so the wait comes before the order
        // check; the newest line must come first.
        QVERIFY(QTest::qWaitFor([&] { return w.Log().toPlainText().contains("first"); }));
        const QStringList lines = w.Log().toPlainText().split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.value(0).endsWith("second"));
        QVERIFY(lines.value(1).endsWith("first"));
    }

    void webServiceRunsWithTheDataServer() {
        TfServerMain w([&] { return Config(0, 1); }, clock_);
        w.SetQuiet(true);
        // Without a web config callback the web box stays disabled.
        QVERIFY(!w.WebServiceCheck().isEnabled());
        QTemporaryDir web;
        QFile index(web.path() + "/index.html");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("<html>desk</html>");
        index.close();
        // The callback gets the race the data server runs, and port 0 again lets the system
        // choose.
        w.SetWebServiceConfig([&](int race) {
            WebServiceConfig c;
            c.eventDir = dir_.path().toStdString();
            c.documentRoot = web.path().toStdString();
            c.race = race;
            c.races = 2;
            c.address = QHostAddress::LocalHost;
            c.port = 0;
            return c;
        });
        QVERIFY(w.WebServiceCheck().isEnabled());
        w.WebServiceCheck().setChecked(true);
        QVERIFY(!w.Web());  // waits for the data server
        w.ServerCheck().setChecked(true);
        QVERIFY(w.Running());
        QVERIFY(w.Web());
        // The log names the URL the web service listens on.
        QVERIFY(QTest::qWaitFor([&] { return w.Log().toPlainText().contains("WebService: http://127.0.0.1:"); }));

        QTcpSocket http;
        http.connectToHost(QHostAddress::LocalHost, w.Web()->Port());
        QVERIFY(http.waitForConnected(3000));
        http.write("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray answer;
        // Keeps reading until the closing tag, since the response may arrive in pieces.
        QVERIFY(QTest::qWaitFor([&] {
            http.waitForReadyRead(10);
            answer += http.readAll();
            return answer.contains("</html>");
        }));
        QVERIFY(answer.startsWith("HTTP/1.1 200"));
        QVERIFY(answer.contains("<html>desk</html>"));

        // It stops while a page listens on the stream, another sends half a request and a
        // readout's notification is on its way; it starts again on a new port.
        QTcpSocket stream, half;
        stream.connectToHost(QHostAddress::LocalHost, w.Web()->Port());
        half.connectToHost(QHostAddress::LocalHost, w.Web()->Port());
        QVERIFY(stream.waitForConnected(3000) && half.waitForConnected(3000));
        stream.write("GET /api/stream HTTP/1.1\r\nHost: x\r\n\r\n");
        // This request stops in the middle of a header.
        half.write("GET /index.html HTTP/1.1\r\nHo");
        QVERIFY(QTest::qWaitFor([&] {
            stream.waitForReadyRead(10);
            // Waits until the stream has sent something, such as a retry field.
            return stream.readAll().contains("retry:") || stream.bytesAvailable() > 0;
        }));
        // A notification is queued just before the data server stops.
        w.Web()->Notify("Z 1;50000;-2;0");
        w.ServerCheck().setChecked(false);  // the web service stops with the data server
        QVERIFY(!w.Web());
        // Stopping the web service closes the open stream connection.
        QVERIFY(QTest::qWaitFor([&] { return stream.state() == QAbstractSocket::UnconnectedState; }));
        // The rest of the half request goes to a service that has stopped.
        half.write("st: x\r\n\r\n");
        QTest::qWait(50);
        // Restarting the data server also restarts the web service, since its box is still ticked;
        // unticking that box then stops only the web service.
        w.ServerCheck().setChecked(true);
        QVERIFY(w.Web());
        w.WebServiceCheck().setChecked(false);
        QVERIFY(!w.Web());
        QVERIFY(w.Running());
    }
};

QTEST_MAIN(ServerWindowTest)
#include "server_window_test.moc"
