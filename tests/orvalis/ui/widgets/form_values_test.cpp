// Form value persistence: key rules per control kind and the list/grid edge cases.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "common/ini_file.h"
#include "common/widgets/tts_time_edit.h"
#include "orvalis/ui/widgets/form_values.h"
#include "orvalis/ui/widgets/radio_group.h"

using namespace orv;

namespace {

// A dialog with one control of each kind, named as the settings dialogs name theirs.
struct Form {
    // The dialog is declared first, so it exists before the controls made with it as parent, and
    // as their parent it deletes them.
    QDialog dlg;
    QLineEdit* le = new QLineEdit(&dlg);
    QSpinBox* se = new QSpinBox(&dlg);
    QCheckBox* cb = new QCheckBox(&dlg);
    QComboBox* combo = new QComboBox(&dlg);
    QListWidget* lb = new QListWidget(&dlg);
    QPlainTextEdit* memo = new QPlainTextEdit(&dlg);
    QTableWidget* grid = new QTableWidget(&dlg);
    RadioGroup* rg = new RadioGroup("Runner page ID", {"Number", "CodeNR", "CodeStr"}, &dlg);
    TtsTimeEdit* te = new TtsTimeEdit(&dlg);
    // Every control gets an object name, which becomes its key; the dialog's name fTest becomes
    // the section.
    Form() {
        te->setObjectName("teZero");
        dlg.setObjectName("fTest");
        le->setObjectName("leName");
        se->setObjectName("sePort");
        se->setRange(0, 9999);
        cb->setObjectName("cbPush");
        combo->setObjectName("cbCountry");
        combo->addItems({"EST", "FIN", "LAT"});
        lb->setObjectName("lbItems");
        memo->setObjectName("mText");
        grid->setObjectName("sgGrid");
        rg->setObjectName("rgId");
        // The radio group starts at index 0, so a form that loads nothing still has a defined
        // choice.
        rg->SetItemIndex(0);
    }
};

}  // namespace

class FormValuesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::string Path() const { return dir_.filePath("setup.ini").toStdString(); }

private slots:
    // Runs before each test and deletes the settings file, so no test reads keys left by another.
    void init() { QFile::remove(dir_.filePath("setup.ini")); }

    void roundTripOfEveryKind() {
        {
            Form f;
            f.le->setText("Vacant runner");
            f.se->setValue(6001);
            f.cb->setChecked(true);
            f.combo->setCurrentIndex(2);
            f.lb->addItems({"a", "b c"});
            f.memo->setPlainText("line 1\nline 2\nline 3");
            f.grid->setRowCount(2);
            f.grid->setColumnCount(2);
            f.grid->setItem(1, 1, new QTableWidgetItem("x"));
            f.rg->SetItemIndex(2);
            f.te->SetTimeInt(3723400);  // 10:20:34.00
            SaveFormValues(f.dlg, Path());
        }
        const IniFile ini = IniFile::Load(Path());
        QCOMPARE(ini.GetString("fTest", "sePort"), std::string("6001"));
        QCOMPARE(ini.GetString("fTest", "cbPush"), std::string("1"));
        QCOMPARE(ini.GetString("fTest", "cbCountry"), std::string("2"));  // index, not text
        // The memo is stored one key per line, indexed from 0, so the third line sits under
        // mText_2.
        QCOMPARE(ini.GetString("fTest", "mText_2"), std::string("line 3"));
        // The grid stores its row count and each cell under name_row_col; cell (1,1) holds "x".
        QCOMPARE(ini.GetString("fTest", "sgGrid_rows"), std::string("2"));
        QCOMPARE(ini.GetString("fTest", "sgGrid_1_1"), std::string("x"));
        QCOMPARE(ini.GetString("fTest", "rgId"), std::string("2"));
        QCOMPARE(ini.GetString("fTest", "teZero"), std::string("3723400"));  // an integer, not the text
        QVERIFY(!ini.Get("fTest", "leName_0"));  // a line edit inside nothing else has one key

        Form g;
        // A fresh form receives every value from the file.
        LoadFormValues(g.dlg, Path());
        QCOMPARE(g.le->text(), QString("Vacant runner"));
        QCOMPARE(g.se->value(), 6001);
        QVERIFY(g.cb->isChecked());
        QCOMPARE(g.combo->currentText(), QString("LAT"));
        QCOMPARE(g.lb->count(), 2);
        QCOMPARE(g.lb->item(1)->text(), QString("b c"));
        QCOMPARE(g.memo->toPlainText(), QString("line 1\nline 2\nline 3"));
        QCOMPARE(g.grid->rowCount(), 2);
        QCOMPARE(g.grid->item(1, 1)->text(), QString("x"));
        QCOMPARE(g.rg->ItemIndex(), 2);
        QCOMPARE(g.te->TimeInt(), 3723400);
    }

    // Saving five items and then two must remove the keys for items 2 to 4, otherwise a later load
    // would bring them back.
    void shrunkListLeavesNoStaleKeys() {
        Form f;
        f.lb->addItems({"1", "2", "3", "4", "5"});
        SaveFormValues(f.dlg, Path());
        f.lb->clear();
        f.lb->addItems({"1", "2"});
        SaveFormValues(f.dlg, Path());
        const IniFile ini = IniFile::Load(Path());
        QVERIFY(ini.Get("fTest", "lbItems_1"));
        QVERIFY(!ini.Get("fTest", "lbItems_2"));
        QVERIFY(!ini.Get("fTest", "lbItems_4"));
    }

    void listStopsAtFirstMissingKeyOrSentinel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Item 1 is missing, so reading stops after item 0 and item 2 is never reached.
        QTest::newRow("gap") << "[fTest]\nlbItems_0=a\nlbItems_2=c\n" << QStringList{"a"};
        // The #!# item ends the list just as a missing key does.
        QTest::newRow("sentinel item") << "[fTest]\nlbItems_0=a\nlbItems_1=#!#\nlbItems_2=c\n" << QStringList{"a"};
        // An empty value is a real item, not the end of the list.
        QTest::newRow("empty item kept") << "[fTest]\nlbItems_0=\nlbItems_1=b\n" << QStringList{"", "b"};
    }
    void listStopsAtFirstMissingKeyOrSentinel() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Parsing the text and saving it writes a real file, which LoadFormValues then reads.
        IniFile::Parse(text.toStdString()).Save(Path());
        Form f;
        // The old item is replaced, so the list is cleared before the stored items are added.
        f.lb->addItems({"old"});
        LoadFormValues(f.dlg, Path());
        QStringList got;
        for (int i = 0; i < f.lb->count(); ++i) got << f.lb->item(i)->text();
        QCOMPARE(got, expected);
    }

    void comboRestoresIndexNotText() {
        IniFile::Parse("[fTest]\ncbCountry=1\n").Save(Path());
        Form f;
        f.combo->clear();
        f.combo->addItems({"LAT", "EST", "FIN"});  // the list changed between runs
        LoadFormValues(f.dlg, Path());
        // Stored index 1 selects whatever sits at index 1 now, which is EST in the new order.
        QCOMPARE(f.combo->currentText(), QString("EST"));
    }

    void missingSectionEmptiesListsAndKeepsDefaults() {
        // The file has no fTest section at all.
        IniFile::Parse("[other]\nleName=x\n").Save(Path());
        Form f;
        f.le->setText("Vacant");
        f.se->setValue(120);
        f.lb->addItems({"a", "b"});
        f.memo->setPlainText("memo");
        f.grid->setRowCount(4);
        f.grid->setColumnCount(3);
        LoadFormValues(f.dlg, Path());
        // Single-value controls keep what they had, while the list and memo are emptied and the
        // grid shrinks to one cell.
        QCOMPARE(f.le->text(), QString("Vacant"));
        QCOMPARE(f.se->value(), 120);
        QCOMPARE(f.lb->count(), 0);
        QVERIFY(f.memo->toPlainText().isEmpty());
        QCOMPARE(f.grid->rowCount(), 1);
        QCOMPARE(f.grid->columnCount(), 1);
    }

    void unparsableValuesKeepDefaultsAndSkippedControlsStayOut() {
        IniFile::Parse("[fTest]\nsePort=abc\ncbPush=maybe\n").Save(Path());
        Form f;
        f.cb->setChecked(true);
        f.se->setValue(77);
        LoadFormValues(f.dlg, Path());
        QCOMPARE(f.se->value(), 0);  // lenient integer reading: no digit gives 0
        // A value that is not a valid tick leaves the check box as it was.
        QVERIFY(f.cb->isChecked());
        // A control with the skip property set is neither saved nor loaded here.
        f.lb->setProperty(kSkipFormValueProperty, true);
        f.lb->addItem("kept elsewhere");
        SaveFormValues(f.dlg, Path());
        QVERIFY(!IniFile::Load(Path()).Get("fTest", "lbItems_0"));
        // The spin box's inner line edit is no control of its own.
        std::string keys;
        // Keys come back in the order written; the skipped list and the empty memo add none, and
        // the grid writes its two counts and cell 0_0.
        for (const auto& k : IniFile::Load(Path()).Keys("fTest")) keys += k + " ";
        QCOMPARE(QString::fromStdString(keys), QString("leName sePort cbPush cbCountry sgGrid_rows sgGrid_cols sgGrid_0_0 rgId teZero "));
    }
};

QTEST_MAIN(FormValuesTest)
#include "form_values_test.moc"
