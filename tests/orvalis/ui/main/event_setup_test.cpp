// Event settings dialog: the race and class-day grids refuse Insert/Delete, edits go
// through the data module, class days follow the class, favourites and the files on close.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "common/clock.h"
#include "common/ini_file.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/ui/main/event_setup_dialog.h"
#include "orvalis/ui/widgets/value_list_editor.h"


using namespace orv;

// Exercises the event settings dialog against a TdmData opened in a fresh temporary directory for
// each test, with a fixed clock. Edits in the race and class-day grids are written through the
// data module and read back from it, while the Insert and Delete keys leave row counts and values
// unchanged. Two callbacks are passed to the dialog: one returns the class names a new group
// should hold, the other the path of the ranking list, which is read each time RankingChoices is
// called. Accepting writes ClassGrp.txt and event.ini, and a second dialog reads the name back.
class EventSetupTest : public QObject {
    Q_OBJECT
    FixedClock clock_;

    // Only shortname and name are set; every other ClassRow field keeps its default.
    static void AddClass(TdmData& data, const std::string& shortname) {
        ClassRow c;
        c.shortname = shortname;
        c.name = shortname;
        data.InsertClass(c);
    }

private slots:
    void insertAndDeleteKeysAreRefused() {
        QTemporaryDir dir;
        // Three races, so the race grid has three rows and the class gets three class days.
        TdmData data = TdmData::Open(dir.path().toStdString(), {}, 3, clock_);
        AddClass(data, "H21");
        TfEventSetup dlg(data, dir.path(), {}, {});
        dlg.show();
        QCOMPARE(dlg.Races().rowCount(), 3);
        QVERIFY(dlg.RaceGrid().isEnabled());
        for (QTableView* grid : {&dlg.RaceGrid(), &dlg.ClassDayGrid()}) {
            const int rows = grid->model()->rowCount();
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 1));
            const QString before = grid->model()->index(0, 1).data().toString();
            // Both keys are sent to each grid in turn; neither may add, remove or clear a row.
            QTest::keyClick(grid, Qt::Key_Delete);
            QTest::keyClick(grid, Qt::Key_Insert);
            QCOMPARE(grid->model()->rowCount(), rows);
            QCOMPARE(grid->model()->index(0, 1).data().toString(), before);
        }
        QCOMPARE(data.ReadEvents().size(), size_t(3));
        // H21 still has three class days, one per race.
        QCOMPARE(data.ReadClassDays(data.FindClass("H21")->id).size(), size_t(3));
    }

    void editsGoThroughTheDataModuleAndClassDaysFollowTheClass() {
        QTemporaryDir dir;
        TdmData data = TdmData::Open(dir.path().toStdString(), {}, 2, clock_);
        AddClass(data, "H21");
        AddClass(data, "D21");
        TfEventSetup dlg(data, dir.path(), {}, {});
        dlg.show();
        // Race name (column 4) and zero time (column 2).
        QVERIFY(dlg.Races().setData(dlg.Races().index(1, 4), "Sprint", Qt::EditRole));
        // "10:30:00" is accepted and stored as seconds, 10*3600 + 30*60 = 37800; text that cannot
        // be parsed is refused and leaves the stored time alone.
        QVERIFY(dlg.Races().setData(dlg.Races().index(1, 2), "10:30:00", Qt::EditRole));
        QVERIFY(!dlg.Races().setData(dlg.Races().index(1, 2), "half past ten", Qt::EditRole));
        const auto race = data.ReadEvent(2);
        QCOMPARE(QString::fromStdString(race->name), QString("Sprint"));
        QCOMPARE(*race->etime, 10 * 3600 + 30 * 60);

        // Selecting row 1 of the class grid makes the class-day grid show that class's days, one
        // per race.
        dlg.ClassGrid().setCurrentIndex(dlg.Classes().index(1, 0));
        const int classId = dlg.Classes().At(1)->id;
        QCOMPARE(dlg.ClassDays().rowCount(), 2);
        QCOMPARE(dlg.ClassDays().At(0)->class_id, classId);
        QVERIFY(dlg.ClassDays().setData(dlg.ClassDays().index(1, 2), "90", Qt::EditRole));  // interval
        // Row 1 is race 2, so FindClassDay(classId, 2) must see the new interval.
        QCOMPARE(data.FindClassDay(classId, 2)->interval, 90);
        QVERIFY(!(dlg.ClassDays().flags(dlg.ClassDays().index(0, 5)) & Qt::ItemIsEditable));  // drawdate
    }

    void newGroupAndClosingWriteTheFiles() {
        QTemporaryDir dir;
        TdmData data = TdmData::Open(dir.path().toStdString(), {}, 1, clock_);
        // One existing group, G1, so the dialog shows one favourites row and the new group gets
        // the next key, G2.
        SaveKeyValueFile(dir.filePath("ClassGrp.txt").toStdString(), {{"G1", "M10;"}});
        int reloads = 0;
        // The group callback supplies H21 and D21, which NewGroup stores as "H21;D21;" with a
        // trailing separator.
        TfEventSetup dlg(data, dir.path(), [] { return std::optional<QStringList>(QStringList{"H21", "D21"}); }, {});
        // GroupsChanged is expected exactly once, on accept.
        connect(&dlg, &TfEventSetup::GroupsChanged, [&] { ++reloads; });
        QCOMPARE(dlg.Favorites().RowCount(), 1);
        dlg.NewGroup();
        dlg.findChild<QLineEdit*>("eEventName")->setText("Spring Cup");
        dlg.accept();
        const KeyValueList groups = LoadKeyValueFile(dir.filePath("ClassGrp.txt").toStdString());
        QCOMPARE(groups.size(), size_t(2));
        QCOMPARE(QString::fromStdString(groups[1].first), QString("G2"));
        QCOMPARE(QString::fromStdString(groups[1].second), QString("H21;D21;"));
        QCOMPARE(reloads, 1);
        // The event name is stored in event.ini under section fEventSetup, key eEventName, and a
        // fresh dialog loads it back.
        const IniFile ini = IniFile::Load(dir.filePath("event.ini").toStdString());
        QCOMPARE(QString::fromStdString(ini.GetString("fEventSetup", "eEventName")), QString("Spring Cup"));

        TfEventSetup again(data, dir.path(), {}, {});
        QCOMPARE(again.findChild<QLineEdit*>("eEventName")->text(), QString("Spring Cup"));
    }

    void rankingNamesComeFromTheListFile() {
        QTemporaryDir dir;
        TdmData data = TdmData::Open(dir.path().toStdString(), {}, 1, clock_);
        QFile f(dir.filePath("rank.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The blank trailing line is dropped, leaving two names.
        f.write("Men Elite\nWomen Elite\n\n");
        f.close();
        QString file = dir.filePath("rank.txt");
        TfEventSetup dlg(data, dir.path(), {}, [&] { return file; });
        QCOMPARE(dlg.RankingChoices(), (QStringList{"Men Elite", "Women Elite"}));
        // The callback is asked again on each call, so pointing it at a missing file yields an
        // empty list.
        file = dir.filePath("missing.txt");
        QVERIFY(dlg.RankingChoices().isEmpty());
    }
};

QTEST_MAIN(EventSetupTest)
#include "event_setup_test.moc"
