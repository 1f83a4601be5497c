// The Readouts window on the small server test event with readouts taken through the data
// server's dispatcher: newest first, the filters, a conflict decided for the new readout and
// pushed, the decision undone; and the runner result window showing a refused card's punches.
#include <QLabel>
#include <QtTest>

#include "event_fixture.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/server/dispatcher.h"
#include "orvalis/ui/results/readouts_window.h"
#include "orvalis/ui/results/runner_results.h"

using namespace orv;

// The fixed clock supplies the time stored with each readout, which is why the runner result label
// below expects 2026-06-01 12:00:00.
class ReadoutsWindowTest : public QObject {
    Q_OBJECT
    FixedClock clock_{LocalDateTime{2026, 6, 1, 12, 0, 0, 0}};

    // Sends readouts as a station named "Finish 1" would.
    void Read(const std::string& dir, std::initializer_list<const char*> readouts) {
        // Each call builds its own store and dispatcher on the event folder, so the readouts are
        // written and these objects are gone before any window opens the folder.
        ServerStore store(dir, clock_);
        ServerSettings settings;
        Dispatcher d(store, settings, store.RaceContextOf(1), clock_);
        // The name line is handled before the readouts, so every readout carries the station name
        // that row 2 later shows.
        d.Handle("n Finish 1");
        // Readouts are handled in the order given, so the window numbers them 1, 2 and 3; the
        // third repeats card 1001 from the first with different values, which is why readout 3
        // shows a conflict with readout 1.
        for (const char* r : readouts) d.Handle(std::string("s ") + r);
    }
    // A cell without an item yields an empty string rather than a null dereference, so a
    // comparison on it fails cleanly.
    static QString Cell(TfReadouts& w, int row, int column) {
        return w.Table().item(row, column) ? w.Table().item(row, column)->text() : QString();
    }

private slots:
    void conflictTakenPushedAndUndone() {
        test::ServerEventFixture fx;
        Read(fx.Dir(), {"1001;-1;36050;3650000;8;3;31;36100;32;36200;33;36300",
                        "9999;-1;0;3650000;8;1;31;36100",
                        "1001;-1;36050;3660000;8;3;31;36100;32;36200;33;36400"});
        std::vector<std::string> pushed;
        // The push callback records every line the window sends and reports one receiver, so the
        // test can check the exact line pushed by a decision and by its undo.
        TfReadouts w(fx.Dir(), 1, ServerSettings{}, clock_, [&](const std::string& l) {
            pushed.push_back(l);
            return size_t{1};
        });
        // The window lives on the stack, so it must not delete itself if it is closed.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.SetQuiet(true);
        QCOMPARE(w.Table().rowCount(), 3);
        QCOMPARE(Cell(w, 0, TfReadouts::ColId), QString("3"));  // newest first
        QVERIFY(Cell(w, 0, TfReadouts::ColOutcome).startsWith("conflict (readout 1)"));
        QCOMPARE(Cell(w, 1, TfReadouts::ColOutcome), QString("refused: Wrong chip nr"));
        // Punch times read as seconds of the day: 36100 seconds is 10:01:40.
        QCOMPARE(Cell(w, 1, TfReadouts::ColPunches), QString("31 10:01:40"));
        QCOMPARE(Cell(w, 2, TfReadouts::ColStation), QString("Finish 1"));

        // Filtering on card 9999 leaves only the refused readout; the filter is cleared before
        // conflicts-only is ticked so the two filters do not combine.
        w.CardFilter().setText("9999");
        QCOMPARE(w.Table().rowCount(), 1);
        w.CardFilter().clear();
        w.ConflictsOnly().setChecked(true);
        QCOMPARE(w.Table().rowCount(), 1);

        QVERIFY(!w.KeepOldSelected());  // nothing selected
        // Selection goes by readout id, not by row; id 3 is the conflicting readout.
        QVERIFY(w.Select(3));
        QVERIFY(w.TakeNewSelected());
        // Taking the new readout writes finish time 60000 to the Result row and pushes it as a
        // single line.
        QCOMPARE(pushed, std::vector<std::string>{"Z 1;60000;-2;0"});
        QCOMPARE(fx.QueryInt("SELECT finishtime FROM Result WHERE eday=1 AND number=1"), 60000);
        // The row vanishes because conflicts-only is still ticked and the conflict is now decided.
        QCOMPARE(w.Table().rowCount(), 0);  // no open conflict left

        w.ConflictsOnly().setChecked(false);
        QCOMPARE(Cell(w, 0, TfReadouts::ColOutcome), QString("taken (readout 3)"));
        // Id 4 is the entry added by the decision, shown newest at row 0.
        QVERIFY(w.Select(4));
        QVERIFY(w.UndoSelected());
        // Undoing restores the earlier finish time 50000 and pushes that value in turn.
        QCOMPARE(fx.QueryInt("SELECT finishtime FROM Result WHERE eday=1 AND number=1"), 50000);
        QCOMPARE(pushed.back(), std::string("Z 1;50000;-2;0"));
        QVERIFY(w.Select(4));
        // A second undo on the same entry is refused and explained in the last message.
        QVERIFY(!w.UndoSelected());  // undone already
        QVERIFY(w.LastMessage().contains("undone already"));
    }

    void runnerResultsShowARefusedCardsPunches() {
        test::ServerEventFixture fx;
        Read(fx.Dir(), {"1002;-1;0;-1;8;2;31;36100;32;36200"});
        TdmData data = TdmData::Open(fx.Dir(), "", 2, clock_);
        TfRunnerResults w(data, 2, 1, 0, 0, {}, {});
        auto* info = w.findChild<QLabel*>("lInfo");
        QVERIFY(info);
        // The refused card has no finish, shown as "Finish -", and both punches are listed with
        // their times; 36200 seconds is 10:03:20.
        QVERIFY2(info->text().contains("Last readout 1 at 2026-06-01 12:00:00: refused: No Finish Time\n"
                                       "Finish -  Punches 31 10:01:40, 32 10:03:20"),
                 qPrintable(info->text()));
    }
};

QTEST_MAIN(ReadoutsWindowTest)
#include "readouts_window_test.moc"
