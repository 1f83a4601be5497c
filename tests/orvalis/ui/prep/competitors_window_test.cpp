// Competitors window: the filter, saving an edited runner through the record rules, values
// that are refused, the import dialog's trial and real runs, the race selection and the
// numbers-list chooser.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "common/clock.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/ui/prep/competitors_window.h"
#include "orvalis/ui/prep/import_dialog.h"
#include "orvalis/ui/prep/prep_dialogs.h"

using namespace orv;

// Competitors window tests over a 2-day event that init builds again before every test.
class CompetitorsWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // A fixed clock, so that anything dated by the clock comes out the same on every run.
    FixedClock clock_{LocalDateTime{2024, 5, 17, 9, 0, 0, 0}};
    std::unique_ptr<TdmData> data_;

    // Inserts a runner that starts from NewRunner's defaults. Bob's class W21 has no ClassRow;
    // init creates only M21.
    RunnerRow Add(const char* first, const char* last, const char* cls, int number) {
        RunnerRow r = data_->NewRunner();
        r.firstname = first;
        r.lastname = last;
        r.class_ = cls;
        r.number = number;
        data_->InsertRunner(r);
        return r;
    }

private slots:
    // Deletes and recreates the temporary directory, then opens a new event in it. The runners get
    // numbers 3, 1 and 2, so ordering by number gives Bob, Cid, Ann.
    void init() {
        QVERIFY(dir_.isValid());
        // removeRecursively also removes the directory itself, which is why mkpath follows.
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        data_ = std::make_unique<TdmData>(TdmData::Open(dir_.path().toStdString(), dir_.path().toStdString(), 2, clock_));
        ClassRow c;
        c.name = c.shortname = "M21";
        data_->InsertClass(c);
        Add("Ann", "Tamm", "M21", 3);
        Add("Bob", "tamm", "W21", 1);
        Add("Cid", "Kask", "M21", 2);
    }
    // Closes the event before the next init deletes its directory.
    void cleanup() { data_.reset(); }

    // Last-name filtering ignores case, so "TAMM" matches both Tamm and tamm. A number filter of
    // "x" matches nothing, and an empty field name drops the filter. The last step goes through
    // the widgets: choosing "class", typing "w21" and pressing Enter leaves Bob only.
    void filterByTextAndNumber() {
        TfCompetitors w(*data_, {dir_.path(), dir_.path(), {}}, clock_);
        w.SetQuiet(true);
        QCOMPARE(w.RowCount(), 3);
        QCOMPARE(QString::fromStdString(w.RowAt(0).firstname), QString("Bob"));  // ordered by number
        w.ApplyFilter("lastname", "TAMM");
        QCOMPARE(w.RowCount(), 2);
        w.ApplyFilter("number", "2");
        QCOMPARE(w.RowCount(), 1);
        QCOMPARE(QString::fromStdString(w.RowAt(0).firstname), QString("Cid"));
        w.ApplyFilter("number", "x");
        QCOMPARE(w.RowCount(), 0);
        w.ApplyFilter("", "anything");
        QCOMPARE(w.RowCount(), 3);
        // Through the controls: field chooser, text and Enter.
        w.FilterField().setCurrentIndex(w.FilterField().findData("class"));
        w.FilterText().setText("w21");
        QTest::keyClick(&w.FilterText(), Qt::Key_Return);
        QCOMPARE(w.RowCount(), 1);
    }

    // Save returns false with a message for a non-integer code number. It also refuses a calendar
    // date that does not exist, 30 February. A fee typed with a decimal comma is stored in
    // hundredths. A new record with only a first name is accepted and adds a row.
    void saveAppliesTheRulesAndRefusesBadValues() {
        TfCompetitors w(*data_, {dir_.path(), dir_.path(), {}}, clock_);
        w.SetQuiet(true);
        // Row 0 is Bob; selecting him by id puts his record in the edit fields.
        w.SelectRunner(w.RowAt(0).id);  // Bob, number 1
        const int id = w.RowAt(0).id;
        w.Edit("codenr")->setText("12a");
        QVERIFY(!w.Save());
        QCOMPARE(w.LastError(), QString("CodeNr: \"12a\" is not a whole number"));
        w.Edit("codenr")->setText("4711");
        w.Edit("birthday")->setText("2023-02-30");
        QVERIFY(!w.Save());
        w.Edit("birthday")->setText("1990-02-28");
        w.Edit("fee")->setText("12,50");
        QVERIFY(w.Save());
        const auto r = data_->ReadRunner(id);
        QCOMPARE(r->codenr, 4711);
        // "12,50" is stored as 1250, so 12.50 becomes hundredths.
        QCOMPARE(r->fee, int64_t(1250));
        QVERIFY(r->birthday.has_value());

        w.AddNew();
        w.Edit("firstname")->setText("Dan");
        QVERIFY(w.Save());
        QCOMPARE(w.RowCount(), 4);
        QCOMPARE(data_->RunnerCount(), 4);
    }

    void importDialogTrialThenRealRun() {
        const QString path = dir_.filePath("e.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("S1;Eve;Saar;F;W21;EST;Club;5001;3\nS2;Fay;Mets;F;W21;EST;Club;5002;3\n");
        f.close();
        TfImportFromFile dlg(*data_, dir_.path(), "CP1257", clock_);
        dlg.SetQuiet(true);
        // The options group is disabled for the default type. It becomes enabled at type index 1
        // and is disabled again at index 3.
        QVERIFY(!dlg.findChild<QGroupBox*>("gbOptions")->isEnabled());  // only for the Zarn type
        dlg.findChild<RadioGroup*>("rgType")->SetItemIndex(3);
        dlg.findChild<QLineEdit*>("eFileName")->setText(path);
        QVERIFY(dlg.findChild<QCheckBox*>("cbTest")->isChecked());
        QCOMPARE(dlg.RunImport(), QString("2\nwould have created 1 class: W21"));
        QCOMPARE(data_->RunnerCount(), 3);
        dlg.findChild<QCheckBox*>("cbTest")->setChecked(false);
        dlg.findChild<RadioGroup*>("rgType")->SetItemIndex(1);
        QVERIFY(dlg.findChild<QGroupBox*>("gbOptions")->isEnabled());
        dlg.findChild<RadioGroup*>("rgType")->SetItemIndex(3);
        QCOMPARE(dlg.RunImport(), QString("2\ncreated 1 class: W21"));
        QCOMPARE(data_->RunnerCount(), 5);
        // The same file is overwritten with a new pair of runners, the second of which has the bad
        // field.
        f.open(QIODevice::WriteOnly);
        f.write("S3;Gus;Mets;M;M21;EST;Club;5003;3\nS4;Hal;Mets;M;M21;EST;Club;5004;x\n");
        f.close();
        QVERIFY(dlg.RunImport().startsWith("Error in line 2: field 9 \"x\""));
        QCOMPARE(data_->RunnerCount(), 5);
    }

    // "X0X" is shorter than the 4 races and reads as "X0X0". The list items are named "<n>.Race",
    // and ticking item 1 turns the string into "XXX0".
    void selectDaysAndSelectNumber() {
        TfSelectDays days(4, "X0X", nullptr);
        QCOMPARE(days.List().count(), 4);
        QCOMPARE(days.List().item(0)->text(), QString("1.Race"));
        QCOMPARE(days.Days(), QString("X0X0"));
        days.List().item(1)->setCheckState(Qt::Checked);
        QCOMPARE(days.Days(), QString("XXX0"));

        // The chooser starts on "102" at row 2, skipping the starred and the empty entry. OK is
        // disabled when the starred entry is selected. With no entries at all OK stays disabled,
        // and an "lError" label is present.
        TfSelectNumber pick("Class=M21", {"*101", "", "102", "103"});
        QCOMPARE(pick.List().currentRow(), 2);
        QCOMPARE(pick.Number(), std::optional<int>(102));
        QVERIFY(pick.OkEnabled());
        pick.List().setCurrentRow(0);
        QVERIFY(!pick.OkEnabled());
        TfSelectNumber none("First nr", {});
        QVERIFY(!none.OkEnabled());
        QVERIFY(none.findChild<QLabel*>("lError"));
    }
};

QTEST_MAIN(CompetitorsWindowTest)
#include "competitors_window_test.moc"
