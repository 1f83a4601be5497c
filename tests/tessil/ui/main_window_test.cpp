// TfPeamine: the settings round trip through the controls and "SIseaded.ini", list indexes out of range,
// the address and port rules at "&Start", and the test print into PDF files.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

#include "common/ini_file.h"
#include "tessil/print/qt/sound_player.h"
#include "tessil/ui/main_window.h"

using namespace orv;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void settingsRoundTrip();
    void storedIndexesOutOfRangeSelectTheFirst();
    void startNeedsAPort();
    void testPrintWritesAPdf();
    void soundsBeepWithoutTheirFile();
};

// The inner block ends the window's life before the file is read back, so whatever the window
// writes on close or on destruction is on disk when IniFile::Load runs below.
void MainWindowTest::settingsRoundTrip() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("SIseaded.ini").toStdString();
    // The [Mine] section belongs to no setting the window shows; the check on "keep" at the end
    // shows that saving leaves foreign sections in place.
    std::ofstream(path) << "[Seaded]\nServer=192.168.001.010:6001\nTryki=1\nPrintSpeed=2\nReklaam=Soup at the finish\n"
                           "COM=1\nPrinter=1\nDraiver=1\nReadTime=3000\nLabelForStand=1\n[Mine]\nkeep=1\n";
    {
        TfPeamine w(dir.path().toStdString());
        // Ports and printers are filled before ShowSettings so that the stored indexes COM=1 and
        // Printer=1 point at existing entries. A port entry is a device, "@" and a description,
        // and ChosenDevice returns only the device part: index 1 gives "/dev/ttyUSB1".
        w.SetPorts({"/dev/ttyUSB0@ usb-one", "/dev/ttyUSB1@ usb-two"});
        w.SetPrinters({"Office", "Receipt"});
        w.ShowSettings(LoadStationSettings(path));
        const StationSettings s = w.CurrentSettings();
        QCOMPARE(QString::fromStdString(s.server), QString("192.168.001.010:6001"));
        QVERIFY(s.printResults);
        QCOMPARE(s.printSpeed, 2);
        QCOMPARE(s.com, 1);
        QCOMPARE(s.printer, 1);
        QCOMPARE(s.layout, 1);
        QCOMPARE(s.readTime, 3000);
        QVERIFY(s.labelForStand);
        QCOMPARE(QString::fromStdString(w.ChosenDevice()), QString("/dev/ttyUSB1"));
        // The print setup follows from the stored values: Printer=1 picks "Receipt", so the target
        // is "printer:Receipt"; Draiver=1 picks the layout named "-- A5 spets --"; PrintSpeed=2
        // becomes SpeedOption::MinKm.
        const PrintSetup p = w.CurrentPrintSetup();
        QVERIFY(p.on);
        QCOMPARE(QString::fromStdString(p.layout.text), QString("-- A5 spets --"));
        QCOMPARE(QString::fromStdString(p.target), QString("printer:Receipt"));
        QCOMPARE(p.speed, SpeedOption::MinKm);

        // The controls are changed through their object names rather than through setters, so the
        // save must read the widgets themselves.
        w.findChild<QLineEdit*>("eAdvert")->setText("Tea");
        w.findChild<QComboBox*>("cbCom")->setCurrentIndex(0);
        w.close();
    }
    const IniFile ini = IniFile::Load(path);
    QCOMPARE(QString::fromStdString(ini.GetString("Seaded", "Reklaam")), QString("Tea"));
    // COM drops to 0 from the combo change, while ReadTime and Server, which nobody touched, keep
    // their stored values.
    QCOMPARE(ini.GetInt("Seaded", "COM"), 0);
    QCOMPARE(ini.GetInt("Seaded", "ReadTime"), 3000);
    QCOMPARE(QString::fromStdString(ini.GetString("Seaded", "Server")), QString("192.168.001.010:6001"));
    QCOMPARE(ini.GetInt("Mine", "keep"), 1);
}

// Printer=9 and COM=7 lie past the end of one-entry lists, and Draiver=-1 lies below zero; each
// falls back to index 0 instead of leaving nothing selected.
void MainWindowTest::storedIndexesOutOfRangeSelectTheFirst() {
    QTemporaryDir dir;
    std::ofstream(dir.filePath("SIseaded.ini").toStdString()) << "[Seaded]\nPrinter=9\nCOM=7\nDraiver=-1\n";
    TfPeamine w(dir.path().toStdString());
    w.SetPorts({"/dev/ttyUSB0@ one"});
    w.SetPrinters({"Office"});
    w.ShowSettings(LoadStationSettings(dir.filePath("SIseaded.ini").toStdString()));
    QCOMPARE(w.CurrentSettings().printer, 0);
    QCOMPARE(w.CurrentSettings().com, 0);
    QCOMPARE(w.CurrentSettings().layout, 0);
}

void MainWindowTest::startNeedsAPort() {
    QTemporaryDir dir;
    TfPeamine w(dir.path().toStdString());
    // With an empty port list, OpenReadoutWindow opens nothing, returns null and leaves the
    // message for the user.
    w.SetPorts({});
    QVERIFY(w.OpenReadoutWindow() == nullptr);
    QCOMPARE(w.LastMessage(), QString("Choose correct COM port!"));
}

void MainWindowTest::testPrintWritesAPdf() {
    QTemporaryDir dir;
    std::ofstream(dir.filePath("Receipt80.spd").toStdString()) << "[Common]\nLeft_Margin=3\n";
    TfPeamine w(dir.path().toStdString());
    // With no printer names, the list holds only the PDF entry, so the test ticket goes to PDF
    // files under "tickets" in the program folder.
    w.SetPrinters({});  // only the PDF entry
    w.RefreshLayouts();
    QVERIFY(w.SelectLayout("Receipt80.spd"));
    w.TestPrint();
    // WaitIdle lets the print queue finish before Close, so the PDF exists by the time the folder
    // is listed.
    w.Desk().WaitIdle();
    w.Desk().Close();
    const QStringList pdfs = QDir(dir.filePath("tickets")).entryList({"*.pdf"});
    QCOMPARE(pdfs.size(), 1);
    QVERIFY(w.LastMessage().startsWith("Test ticket sent to PDF files in"));
}

void MainWindowTest::soundsBeepWithoutTheirFile() {
    QTemporaryDir dir;
    // Only rentcard.wav is copied from ORV_SOURCE_DIR, so the error sound finds no file and falls
    // back to the beep.
    QFile::copy(qEnvironmentVariable("ORV_SOURCE_DIR") + "/share/tessil/rentcard.wav", dir.filePath("rentcard.wav"));
    SoundPlayer sounds(dir.path());
    QVERIFY(!sounds.Play(kErrorSound));  // no norunner.wav here: the system beep
    sounds.Play(kRentalSound);
    QTRY_VERIFY(!sounds.Loading());  // the test must not end while Qt still reads the file
    QCOMPARE(sounds.Played().size(), 2);
    QCOMPARE(sounds.Played().value(0), QString("beep"));
    // The shipped file plays, unless the machine has no way to play it (then the beep stands in).
    QVERIFY(sounds.Played().value(1) == "rentcard.wav" || sounds.Played().value(1) == "beep");
}

// QTEST_MAIN builds the main function; the .moc include supplies the meta-object code for the
// Q_OBJECT class declared in this file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
