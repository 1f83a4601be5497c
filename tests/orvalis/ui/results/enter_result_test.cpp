// Manual entry windows on the small server test event: look-up and entries through the
// window (Enter keys, "Local time", "Remember status"), the entry log surviving the window,
// the notification reaching a push client of a running data server, and the runner result
// window's split edits and report.
#include <QTcpSocket>
#include <QtTest>

#include "event_fixture.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/server/time_log.h"
#include "orvalis/server/qt/data_server.h"
#include "orvalis/ui/results/enter_result.h"
#include "orvalis/ui/results/runner_results.h"

using namespace orv;

// Tests of the result entry and runner result windows on the shared server test event. The fixed
// clock gives every window the same date and time.
class EnterResultTest : public QObject {
    Q_OBJECT
    FixedClock clock_{LocalDateTime{2026, 6, 1, 12, 0, 0, 0}};

private slots:
    void finishByEnterWithLocalTime() {
        test::ServerEventFixture fx;
        TdmData data = TdmData::Open(fx.Dir(), "", 2, clock_);
        std::vector<std::string> pushed;
        TfEnterResult w(data, 1, fx.Dir(), 0, [&](const std::string& l) {
            pushed.push_back(l);
            return size_t{1};
        });
        // The window lives on the stack, so it must not delete itself when it is closed.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.SetQuiet(true);
        QCOMPARE(w.windowTitle(), QString("Results, DAY=1"));
        QVERIFY(!w.Pages().isEnabled());

        QTest::keyClicks(&w.NumberEdit(), "99");
        QTest::keyClick(&w.NumberEdit(), Qt::Key_Return);
        QCOMPARE(w.NameText(), QString("??? ?? ?"));
        QVERIFY(!w.Pages().isEnabled());

        w.NumberEdit().clear();
        QTest::keyClicks(&w.NumberEdit(), "1");
        QTest::keyClick(&w.NumberEdit(), Qt::Key_Return);
        QCOMPARE(w.NameText(), QString("First1 Last1 H21"));
        QVERIFY(w.Pages().isEnabled());
        QCOMPARE(w.Pages().currentIndex(), 1);  // finish

        w.LocalTime().setChecked(true);
        // 11:05:00 in hundredths is 3960000 + 30000 = 3990000. Minus the 10:00:00 start (3600000),
        // that gives the 390000 checked below, shown as 01:05.00.
        w.FinishEdit().SetTimeInt(11 * 360000 + 5 * 6000);
        QTest::keyClick(&w.FinishEdit(), Qt::Key_Return);
        QCOMPARE(fx.QueryInt("SELECT finishtime FROM Result WHERE number=1 AND eday=1"), 390000);
        QCOMPARE(fx.QueryInt("SELECT status FROM Result WHERE number=1 AND eday=1"), 0);
        QCOMPARE(pushed, std::vector<std::string>{"Z 1;390000;-2;0"});
        QCOMPARE(w.LogLines().value(0), "1=Finish:->" + w.FinishEdit().TimeStr() + " =>01:05.00");
    }

    // Control 31 was punched at 4273300 hundredths: 3960000 + 312000 + 1300, or 11:52:13. A finish
    // of 11:50:00 lies before that punch. If the confirm callback answers no, nothing is stored,
    // pushed or logged. If it answers yes, 11:50:00 - 10:00:00 = 660000 is stored.
    void finishBeforeTheLastPunchIsStoredOnlyWhenConfirmed() {
        test::ServerEventFixture fx;  // race 1 starts at 10:00:00
        fx.Exec("UPDATE Result SET c_1_nr=31, c_1_time=4273300, c_1_status=1 WHERE number=1 AND eday=1");
        TdmData data = TdmData::Open(fx.Dir(), "", 2, clock_);
        int pushes = 0;
        TfEnterResult w(data, 1, fx.Dir(), 0, [&](const std::string&) {
            ++pushes;
            return size_t{1};
        });
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.SetQuiet(true);
        QStringList asked;
        bool answer = false;
        w.SetAskConfirm([&](const QString& warning) {
            asked << warning;
            return answer;
        });
        w.ShowNumber(1);
        w.Pages().setCurrentIndex(1);
        w.LocalTime().setChecked(true);
        w.FinishEdit().SetTimeInt(11 * 360000 + 50 * 6000);
        w.Apply();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("last control punch at 11:52:13"), qPrintable(asked[0]));
        QCOMPARE(fx.QueryInt("SELECT finishtime FROM Result WHERE number=1 AND eday=1"), -1);
        QCOMPARE(pushes, 0);
        QVERIFY(w.LogLines().isEmpty());

        answer = true;
        w.Apply();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(fx.QueryInt("SELECT finishtime FROM Result WHERE number=1 AND eday=1"), 360000 + 50 * 6000);
        QCOMPARE(pushes, 1);
        QCOMPARE(w.LogLines().size(), 1);
    }

    // Every day-1 runner has finished in 412300. With Remember status ticked, looking up each
    // number keeps DQ selected, so each runner needs only one Enter and an Apply. DQ stores
    // totaltime as 600000000 + 412300. The newest log line comes first, which is why entry 0
    // belongs to runner 4.
    void rememberedStatusNeedsOneEnterPerRunner() {
        test::ServerEventFixture fx;
        fx.Exec("UPDATE Result SET finishtime=412300, time=412300, totaltime=412300, status=0 WHERE eday=1");
        TdmData data = TdmData::Open(fx.Dir(), "", 2, clock_);
        TfEnterResult w(data, 1, fx.Dir(), 0, {});
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.SetQuiet(true);
        w.RememberStatus().setChecked(true);
        w.Pages().setCurrentIndex(2);
        w.StatusList().setCurrentIndex(6);  // DQ
        for (const char* number : {"1", "2", "4"}) {
            w.NumberEdit().setText(number);
            QTest::keyClick(&w.NumberEdit(), Qt::Key_Return);
            QCOMPARE(w.StatusList().currentIndex(), 6);
            w.Apply();
        }
        QCOMPARE(fx.QueryInt("SELECT COUNT(*) FROM Result WHERE eday=1 AND totaltime=600412300 AND status=6"), 3);
        QCOMPARE(w.LogLines().value(0), QString("4=Status:OK>DQ =>DQ"));
    }

    // The finish 30000 lies before the start 60000. The log gets an error line, and nothing is
    // stored or pushed.
    void refusedFinishLogsAndStoresNothing() {
        test::ServerEventFixture fx;
        fx.Exec("UPDATE Result SET starttime=60000 WHERE number=1 AND eday=1");
        TdmData data = TdmData::Open(fx.Dir(), "", 2, clock_);
        int pushes = 0;
        TfEnterResult w(data, 1, fx.Dir(), 0, [&](const std::string&) { return size_t(++pushes); });
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.ShowNumber(1);
        w.FinishEdit().SetTimeInt(30000);
        w.Apply();
        QCOMPARE(w.LogLines().value(0), QString("1=ERROR::Check times (start/finish)"));
        QCOMPARE(fx.QueryInt("SELECT finishtime FROM Result WHERE number=1 AND eday=1"), -1);
        QCOMPARE(pushes, 0);
    }

    // A points entry on day 2 is written to the time log file before the window closes. A second
    // window over the same day shows the line read back from the file. The following entry "x1" is
    // refused as not a whole number and is not logged.
    void logSurvivesTheWindow() {
        test::ServerEventFixture fx;
        TdmData data = TdmData::Open(fx.Dir(), "", 2, clock_);
        {
            TfEnterResult w(data, 2, fx.Dir(), 0, {});
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            w.ShowNumber(1);
            w.Pages().setCurrentIndex(4);
            w.PointsEdit().setText("12");
            QTest::keyClick(&w.PointsEdit(), Qt::Key_Return);
            w.PointsEdit().setText("x1");
            w.SetQuiet(true);
            w.Apply();
            QVERIFY(w.LastError().contains("whole number"));
            // On disk before the window closes.
            QCOMPARE(TimeLog(TimeLog::PathFor(fx.Dir(), 2)).Lines().size(), size_t{1});
        }
        TfEnterResult again(data, 2, fx.Dir(), 0, {});
        again.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(again.LogLines(), QStringList{"1=Points:0>12 =>"});
        QCOMPARE(fx.QueryInt("SELECT points FROM Result WHERE number=1 AND eday=2"), 12);
    }

    // A data server in push mode listens on the loopback address with port 0. The client waits for
    // "Welcome", asks for push and waits for "OK". A start entered for runner 6 goes through
    // server.Notify and must reach the client as a "Z" line ending in CRLF.
    void pushClientOfARunningServerGetsTheChange() {
        test::ServerEventFixture fx;
        ServerLog log(clock_);
        ClientList clients;
        DataServerConfig cfg;
        cfg.eventDir = fx.Dir();
        cfg.race = 1;
        cfg.settings.port = 0;
        cfg.settings.push = true;
        cfg.address = QHostAddress::LocalHost;
        DataServer server(cfg, log, clients, SystemClock::Instance());
        std::string error;
        QVERIFY2(server.Start(&error), error.c_str());
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.Port());
        QVERIFY(client.waitForConnected(3000));
        QByteArray got;
        // got gathers every byte received so far, so each later wait also searches text that
        // arrived earlier.
        auto readUntil = [&](const QByteArray& what) {
            return QTest::qWaitFor([&] {
                client.waitForReadyRead(10);
                got += client.readAll();
                return got.contains(what);
            });
        };
        QVERIFY(readUntil("Welcome"));
        client.write("push\r\n");
        QVERIFY(readUntil("OK"));

        TdmData data = TdmData::Open(fx.Dir(), "", 2, clock_);
        TfEnterResult w(data, 1, fx.Dir(), 0, [&](const std::string& l) { return server.Notify(l); });
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.ShowNumber(6);
        w.Pages().setCurrentIndex(0);
        w.StartEdit().SetTimeInt(9000);
        w.Apply();
        QVERIFY2(readUntil("Z 6;9000;-3;0\r\n"), got.constData());
        server.Stop();
    }

    // Runner 1 gets entries 1 to 7, with controls 31 to 37, times 100·n and status 1. The window
    // converts a grid cell to the column name of its entry. Editing and adding go through the
    // replaceable split dialog. Adding shifts the later entries up one place and is refused while
    // entry 110 is in use.
    void runnerResultsEditAndAddSplits() {
        test::ServerEventFixture fx;
        std::string sql = "UPDATE Result SET ";
        for (int n = 1; n <= 7; ++n)
            sql += "c_" + std::to_string(n) + "_nr=" + std::to_string(30 + n) + ", c_" + std::to_string(n) +
                   "_time=" + std::to_string(100 * n) + ", c_" + std::to_string(n) + "_status=1, ";
        fx.Exec(sql + "place=1 WHERE number=1 AND eday=1");
        TdmData data = TdmData::Open(fx.Dir(), "", 2, clock_);
        int edits = 0;
        QString shown;
        // The time/status edit callback folds its two arguments into edits as n*10 + r; the report
        // callback keeps the text it is shown.
        TfRunnerResults w(data, 1, 1, 0, 0, [&](int n, int r) { edits += n * 10 + r; },
                          [&](const QString&, const QString& text) { shown = text; });
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.SetQuiet(true);
        QVERIFY(w.HasRow());
        QVERIFY2(w.InfoText().contains("Place 1  "), qPrintable(w.InfoText()));
        // No place yet (or none for the status): no made-up number.
        fx.Exec("UPDATE Result SET place=-1 WHERE number=1 AND eday=1");
        w.Reload();
        QVERIFY2(w.InfoText().contains("Place -  "), qPrintable(w.InfoText()));
        fx.Exec("UPDATE Result SET place=1 WHERE number=1 AND eday=1");
        w.Reload();
        w.SetSplitDialog([](const SplitEntry& e) { return std::optional<SplitEntry>(SplitEntry{99, e.time + 1, 2}); });
        // Used entries show their control and status; the slots after them are empty.
        QCOMPARE(w.Splits().item(6, 0)->text(), QString("37"));
        // Row 7 is entry 8, beyond the seven entries filled in, so its cells are empty.
        for (int c = 0; c < 3; ++c) QCOMPARE(w.Splits().item(7, c)->text(), QString());

        // A double click on entry 7's time edits entry 7.
        const QModelIndex cell = w.Splits().model()->index(6, 1);
        w.Splits().setCurrentIndex(cell);
        // Row 6, column 1 is entry 7's time: row + 1 gives the entry number, and column 1 holds
        // the time.
        QCOMPARE(w.CurrentColumn(), QString("c_7_time"));
        w.EditSplit();
        QCOMPARE(fx.QueryInt("SELECT c_7_nr FROM Result WHERE number=1 AND eday=1"), 99);
        // The stub dialog returns the old time plus 1: 700 + 1 = 701.
        QCOMPARE(fx.QueryInt("SELECT c_7_time FROM Result WHERE number=1 AND eday=1"), 701);
        QCOMPARE(fx.QueryInt("SELECT c_7_status FROM Result WHERE number=1 AND eday=1"), 2);

        // Adding at entry 3 moves 3.. one place up.
        w.SetSplitDialog([](const SplitEntry& e) {
            return std::optional<SplitEntry>(SplitEntry{45, 250, e.status});
        });
        w.Splits().setCurrentIndex(w.Splits().model()->index(2, 0));
        w.AddSplit();
        QCOMPARE(fx.QueryInt("SELECT c_3_nr FROM Result WHERE number=1 AND eday=1"), 45);
        // The stub keeps the status of the entry it was given, and that entry's status comes out
        // as 2.
        QCOMPARE(fx.QueryInt("SELECT c_3_status FROM Result WHERE number=1 AND eday=1"), 2);
        QCOMPARE(fx.QueryInt("SELECT c_4_nr FROM Result WHERE number=1 AND eday=1"), 33);
        QCOMPARE(fx.QueryInt("SELECT c_8_nr FROM Result WHERE number=1 AND eday=1"), 99);

        // Entry 110 in use: refused with a message, nothing lost.
        fx.Exec("UPDATE Result SET c_110_nr=77 WHERE number=1 AND eday=1");
        w.Reload();
        w.Splits().setCurrentIndex(w.Splits().model()->index(2, 0));
        w.AddSplit();
        QVERIFY(w.LastError().contains("110"));
        QCOMPARE(fx.QueryInt("SELECT c_110_nr FROM Result WHERE number=1 AND eday=1"), 77);
        QCOMPARE(fx.QueryInt("SELECT c_3_nr FROM Result WHERE number=1 AND eday=1"), 45);

        w.ShowResults();
        QVERIFY(shown.startsWith("NAME      :First1 Last1\n"));
        QVERIFY(shown.contains(" 3 KP:  45 "));
        w.EditTimeStatus();
        // The single call delivers 1 and 1, giving 1*10 + 1 = 11.
        QCOMPARE(edits, 11);
    }
};

QTEST_MAIN(EnterResultTest)
#include "enter_result_test.moc"
