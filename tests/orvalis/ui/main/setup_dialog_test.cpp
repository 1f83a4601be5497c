// Program settings dialog: round trip through "setup.ini", the loading steps, status texts
// and the country choices.
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "common/ini_file.h"
#include "common/status_text.h"
#include "orvalis/ui/widgets/radio_group.h"
#include "orvalis/ui/main/setup_dialog.h"
#include "orvalis/ui/widgets/value_list_editor.h"

using namespace orv;

// Tests the program settings dialog, which loads setup.ini from the event directory and the
// country list from common/countrys.txt in the program directory, and writes its settings back on
// accept. Before each test, init removes both files and resets the status-text table, since both
// accepting and loading the dialog put its translations into that table for every later StatusText
// call. The tests cover defaults without files, values mended on load, a full save and reload, and
// the country combo rebuilt from the country editor.
class SetupDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir event_, program_;

    // setup.ini lives in the event directory, not the program directory.
    std::string SetupIni() const { return QDir(event_.path()).filePath("setup.ini").toStdString(); }
    void WriteCountries(const QByteArray& text) {
        // mkpath creates common if it is missing, and Truncate replaces a list left by an earlier
        // test.
        QDir(program_.path()).mkpath("common");
        QFile f(QDir(program_.path()).filePath("common/countrys.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void init() {
        QFile::remove(QString::fromStdString(SetupIni()));
        QFile::remove(QDir(program_.path()).filePath("common/countrys.txt"));
        // The table is shared state that the dialog changes, so each test starts from the
        // defaults.
        ResetStatusTextTable();
    }
    // Leaves the table reset for anything that runs after this test case.
    void cleanupTestCase() { ResetStatusTextTable(); }

    void defaultsWithoutFiles() {
        TfSetup dlg(event_.path(), program_.path());
        // With no setup.ini, the widgets show the built-in defaults.
        QCOMPARE(dlg.findChild<QSpinBox*>("seServerDataIn")->value(), 6001);
        QCOMPARE(dlg.findChild<QSpinBox*>("seMaxConnections")->value(), 6);
        QCOMPARE(dlg.findChild<QSpinBox*>("seDefInterval")->value(), 120);
        QVERIFY(dlg.findChild<QCheckBox*>("cbSI_CheckCourse")->isChecked());
        QCOMPARE(dlg.findChild<QLineEdit*>("eTransToStart")->text(), QString(", To start:"));
        QVERIFY(!dlg.findChild<QCheckBox*>("cbSendToServer")->isEnabled());
        QCOMPARE(dlg.windowTitle(), QString("Program setup"));
    }

    void oldPortAndEmptyVacantGroupAreMendedOnLoad() {
        IniFile ini;
        // A stored port of 1024 and an empty vacant group are written to force the mending on
        // load.
        ini.Set("fSetup", "seServerDataIn", "1024");
        ini.Set("fSetup", "leVacantGrp", "");
        ini.Save(SetupIni());
        TfSetup dlg(event_.path(), program_.path());
        QCOMPARE(dlg.findChild<QSpinBox*>("seServerDataIn")->value(), 6001);
        // The mended value reaches Settings as well as the widget, and accept writes 6001 back.
        QCOMPARE(dlg.Settings().seServerDataIn, 6001);
        QCOMPARE(dlg.findChild<QLineEdit*>("leVacantGrp")->text(), QString("0"));
        dlg.accept();
        QCOMPARE(IniFile::Load(SetupIni()).GetInt("fSetup", "seServerDataIn"), 6001);
    }

    void everyChangedValueSurvivesTheRoundTrip() {
        // Three countries, so index 1 is FIN.
        WriteCountries("EST=Estonia\nFIN=Finland\nLAT=Latvia\n");
        {
            TfSetup dlg(event_.path(), program_.path());
            dlg.findChild<QSpinBox*>("seTimeFracLen")->setValue(2);
            dlg.findChild<QSpinBox*>("seServerDataIn")->setValue(7000);
            dlg.findChild<QCheckBox*>("cbSendToClient")->setChecked(true);
            dlg.findChild<QCheckBox*>("cbSI_CheckCourse")->setChecked(false);
            dlg.findChild<QLineEdit*>("leVacantName")->setText("Vaba");
            dlg.findChild<QLineEdit*>("eTransDNF")->setText("Katk");
            dlg.findChild<RadioGroup*>("rgRunnerPageID")->SetItemIndex(2);
            // Index 1 of EST, FIN, LAT is FIN; it is saved as the index 1, not as the code.
            dlg.DefCountry().setCurrentIndex(1);
            dlg.Clubs().AddLine("OK Ilves", "Orienteerumisklubi Ilves");
            dlg.accept();
            // Status 3 of every result text made afterwards uses the translation.
            QCOMPARE(QString::fromStdString(StatusText(3)), QString("Katk"));
        }
        const IniFile ini = IniFile::Load(SetupIni());
        QCOMPARE(ini.GetString("fSetup", "cbDefCountry"), std::string("1"));  // stored as index
        // Accepting also writes the clubs list beside the country list.
        QVERIFY(QFile::exists(QDir(program_.path()).filePath("common/clubs.txt")));
        // Resetting here shows that the reload below applies the translation again.
        ResetStatusTextTable();
        TfSetup again(event_.path(), program_.path());
        QCOMPARE(again.findChild<QSpinBox*>("seTimeFracLen")->value(), 2);
        QCOMPARE(again.findChild<QSpinBox*>("seServerDataIn")->value(), 7000);
        QVERIFY(again.findChild<QCheckBox*>("cbSendToClient")->isChecked());
        QVERIFY(!again.findChild<QCheckBox*>("cbSI_CheckCourse")->isChecked());
        QCOMPARE(again.findChild<QLineEdit*>("leVacantName")->text(), QString("Vaba"));
        QCOMPARE(again.findChild<RadioGroup*>("rgRunnerPageID")->ItemIndex(), 2);
        QCOMPARE(again.DefCountry().currentText(), QString("FIN"));
        QCOMPARE(again.Settings().vleClubs.size(), size_t(1));
        QCOMPARE(QString::fromStdString(StatusText(3)), QString("Katk"));  // applied on load too
    }

    void countryChoicesFollowTheListAfterRepeatedEdits() {
        WriteCountries("EST=Estonia\nFIN=Finland\nLAT=Latvia\n");
        TfSetup dlg(event_.path(), program_.path());
        QCOMPARE(dlg.DefCountry().count(), 3);
        for (int i = 0; i < 3; ++i) dlg.RebuildCountryChoices();  // leaving the editor again and again
        // Rebuilding replaces the entries rather than appending to them, so the count stays 3.
        QCOMPARE(dlg.DefCountry().count(), 3);
        QCOMPARE(dlg.DefCountry().itemText(2), QString("LAT"));
        dlg.Countries().AddLine("SWE", "Sweden");
        dlg.RebuildCountryChoices();
        QCOMPARE(dlg.DefCountry().count(), 4);
        // A line added in the country editor appears after the next rebuild, and the current
        // choice stays EST, the first entry.
        QCOMPARE(dlg.DefCountry().currentText(), QString("EST"));
    }
};

QTEST_MAIN(SetupDialogTest)
#include "setup_dialog_test.moc"
