// Automatic result printing on a crafted event: a check printing into a PDF file (checked by
// page count and text), a printer that is not there (the class stays due), a folder that
// cannot take the file, the settings file after closing, and the window staying responsive
// while 50 classes print on the worker thread.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "event_fixture.h"
#include "orvalis/results/qt/auto_print_runner.h"
#include "orvalis/ui/results/auto_results.h"

using namespace orv;

namespace {

const LocalDateTime kNow{2026, 6, 1, 11, 0, 0, 0};

QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& pdf) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(20000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// Finished runners 1 (28:00) and 4 (31:00) in H21, runner 3 disqualified; D21 one finisher.
void Results(test::ServerEventFixture& fx) {
    fx.Exec("UPDATE Result SET totaltime=168000, time=168000, status=0 WHERE number=1 AND eday=1");
    fx.Exec("UPDATE Result SET totaltime=186000, time=186000, status=0 WHERE number=4 AND eday=1");
    fx.Exec("UPDATE Result SET totaltime=600200000, time=200000, status=6 WHERE number=3 AND eday=1");
    fx.Exec("UPDATE Result SET totaltime=200000, time=200000, status=0 WHERE number=2 AND eday=1");
}

// Many classes of finished runners, inserted directly.
void ManyClasses(test::ServerEventFixture& fx, int classes, int runners) {
    fx.Exec("BEGIN");
    int id = 1000;
    for (int c = 0; c < classes; ++c) {
        for (int r = 0; r < runners; ++r, ++id) {
            const std::string cls = "K" + std::to_string(100 + c);
            fx.Exec("INSERT INTO Runner (id, number, firstname, lastname, \"class\", club) VALUES (" +
                    std::to_string(id) + ", " + std::to_string(id) + ", 'Runner', 'Number" + std::to_string(id) +
                    "', '" + cls + "', 'Club')");
            fx.Exec("INSERT INTO Result (runner_id, number, eday, \"class\", starttime, totaltime, time, status, oob) "
                    "VALUES (" + std::to_string(id) + ", " + std::to_string(id) + ", 1, '" + cls + "', 0, " +
                    std::to_string(150000 + r * 1000) + ", 0, 0, 0)");
        }
    }
    fx.Exec("COMMIT");
}

}  // namespace

class AutoResultsTest : public QObject {
    Q_OBJECT

private slots:
    void checkPrintsIntoPdf() {
        test::ServerEventFixture fx;
        Results(fx);
        QTemporaryDir out;
        AutoPrintRunner runner(fx.Dir(), 0);
        AutoPrintConfig cfg;
        cfg.classes = runner.Classes();
        cfg.setup.pagebreak = true;
        AutoCheckResult r = runner.Check(cfg, 1, false, kNow, AutoPrintTarget{{}, out.path()});
        QCOMPARE(r.error, QString());
        QVERIFY(r.printed);
        QCOMPARE(r.plan.job.classes.size(), size_t{2});  // D21 and H21; M35 and X have no finisher
        QVERIFY(QFile::exists(r.pdfFile));
        QCOMPARE(PdfPages(r.pdfFile), 2);  // page break between the classes
        const QString text = PdfText(r.pdfFile);
        QVERIFY2(text.contains("- 1 - D21(2026-06-01 11:00:00::1/1/[ ->| ])"), qPrintable(text));
        QVERIFY(text.contains("- 2 - H21(2026-06-01 11:00:00::4/3/["));
        QVERIFY(text.contains("1. 00:28.00"));
        QVERIFY(text.contains("First1 LAST1 (Club)"));
        // Disqualified: listed with its status, without a place.
        const QString dq = text.split('\n').filter("First3").value(0);
        QVERIFY2(dq.trimmed().startsWith("DQ"), qPrintable(dq));

        ApplyCheck(cfg, r.plan, kNow, r.printed);
        QCOMPARE(cfg.Find("H21")->Print, 3);
        r = runner.Check(cfg, 1, false, kNow, AutoPrintTarget{{}, out.path()});
        QVERIFY(r.plan.job.Empty());  // nothing new
    }

    void printerTroubleKeepsTheClassDue() {
        test::ServerEventFixture fx;
        Results(fx);
        AutoPrintRunner runner(fx.Dir(), 0);
        AutoPrintConfig cfg;
        cfg.classes = runner.Classes();
        for (const AutoPrintTarget& target :
             {AutoPrintTarget{"No such printer", {}}, AutoPrintTarget{{}, "/dev/null/autoprint"}}) {
            const AutoCheckResult r = runner.Check(cfg, 1, false, kNow, target);
            QVERIFY(!r.printed);
            QVERIFY(!r.error.isEmpty());
            ApplyCheck(cfg, r.plan, kNow, r.printed);
            QCOMPARE(cfg.Find("H21")->Print, 0);
            QCOMPARE(cfg.Find("H21")->Finish, 3);
        }
        QTemporaryDir out;
        const AutoCheckResult r = runner.Check(cfg, 1, false, kNow, AutoPrintTarget{{}, out.path()});
        QVERIFY(r.printed);
        QCOMPARE(r.plan.job.classes.size(), size_t{2});
    }

    void windowStaysResponsiveWhilePrinting() {
        test::ServerEventFixture fx;
        ManyClasses(fx, 50, 20);
        QTemporaryDir out;
        FixedClock clock(kNow);
        std::vector<TAutoPrint> classes;
        {
            AutoPrintRunner runner(fx.Dir(), 0);
            classes = runner.Classes();
        }
        TfAutoResults w(fx.Dir(), 1, 0, classes, clock);
        w.SetPdfFolder(out.path());
        w.show();
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(5);
        bool checked = false;
        connect(&w, &TfAutoResults::Checked, [&] { checked = true; });
        w.Check(false);
        QVERIFY(w.Busy());  // the check left the user-interface thread at once
        int ticksWhileBusy = 0;
        QElapsedTimer t;
        t.start();
        while (!checked && t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (w.Busy()) ticksWhileBusy = ticks;
        }
        QVERIFY(checked);
        QVERIFY2(ticksWhileBusy > 0, "the event loop did not run while the classes printed");
        QCOMPARE(w.ErrorText(), QString());
        QCOMPARE(PdfPages(w.LastPdf()), 50);
        // Classes the list did not know yet were added behind the others.
        QCOMPARE(w.Config().classes.size(), classes.size() + 50);
        const int k100 = static_cast<int>(classes.size());
        QVERIFY2(w.ClassList().item(k100)->text().startsWith("K100       s:  20 f:  20 p:  20"),
                 qPrintable(w.ClassList().item(k100)->text()));
        QCOMPARE(w.CountsText(), QString("1000-1000=   0"));

        // Closing saves the counters; a new window continues from them.
        w.ClearCounter(k100);
        w.close();
        TfAutoResults again(fx.Dir(), 1, 0, {}, clock);
        QCOMPARE(again.Config().classes.size(), classes.size() + 50);
        QCOMPARE(again.Config().classes[k100].Print, 0);
        QCOMPARE(again.Config().classes[k100 + 1].Print, 20);
    }
};

QTEST_MAIN(AutoResultsTest)
#include "auto_results_test.moc"
