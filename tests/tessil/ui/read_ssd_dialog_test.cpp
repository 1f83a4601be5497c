// TfReadSSD: a backup file read into the check list, "&Mark", double-click inversion, "&OK" enabled only
// after reading, the delay field and the message for a file that cannot be opened.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

#include "tessil/ui/read_ssd_dialog.h"

using namespace orv;

class ReadSsdDialogTest : public QObject {
    Q_OBJECT
private slots:
    void readMarkInvert();
    void unreadableFile();
};

// Each backup line's card is its second field, so the three cards are 123456, 2001234 and 123499,
// and every line starts checked once read.
void ReadSsdDialogTest::readMarkInvert() {
    QTemporaryDir dir;
    const QString path = dir.filePath("5_6_2012_si.ssd");
    std::ofstream(path.toStdString())
        << "  10     123456   123456 5 0 10:00:00 10:00:00 10:30:00   1  31 10:05:00 \n"
        << "  10    2001234  2001234 8 0 ??:??:?? 10:01:00 10:41:00   1  31 10:06:00 \n"
        << "  10     123499   123499 5 0 10:00:00 10:02:00 10:50:00   1  31 10:07:00 \n";
    // The delay field starts at 100 ms, and its minimum of -1 selects manual stepping, as its
    // tooltip says.
    TfReadSSD d(dir.path().toStdString(), "5_6_2012");
    QCOMPARE(d.DelayField()->value(), 100);
    QCOMPARE(d.DelayField()->minimum(), -1);
    QCOMPARE(d.DelayField()->toolTip(), QString("Paus (ms) -1=manual"));
    // The first button of the box is the "&OK" button; it stays disabled until ReadFile succeeds.
    auto* ok = d.findChild<QDialogButtonBox*>()->buttons().first();
    QVERIFY(!ok->isEnabled());
    QVERIFY(d.ReadFile(path));
    QVERIFY(ok->isEnabled());
    QCOMPARE(d.List()->count(), 3);
    QCOMPARE(d.List()->item(1)->text(), QString("2001234"));
    QCOMPARE(d.CheckedCards(), (std::vector<int32_t>{123456, 2001234, 123499}));

    // "&Mark" with an empty number unchecks every line. With "1234", every card containing that
    // text is checked: all three do (123456, 2001234, 123499). Clearing and then marking "2001"
    // leaves only 2001234.
    d.NumberField()->setText("");
    d.Mark();
    QVERIFY(d.CheckedCards().empty());
    d.NumberField()->setText("1234");
    d.Mark();
    QCOMPARE(d.CheckedCards(), (std::vector<int32_t>{123456, 2001234, 123499}));
    d.NumberField()->setText("");
    d.Mark();
    d.NumberField()->setText("2001");
    d.Mark();
    QCOMPARE(d.CheckedCards(), (std::vector<int32_t>{2001234}));
    // InvertAll flips each line, so the two unmarked cards become the checked ones.
    d.InvertAll();
    QCOMPARE(d.CheckedCards(), (std::vector<int32_t>{123456, 123499}));
}

void ReadSsdDialogTest::unreadableFile() {
    QTemporaryDir dir;
    TfReadSSD d(dir.path().toStdString(), "5_6_2012");
    // ReadFile is expected to show a QMessageBox on failure. The single-shot timer accepts any
    // top-level message box after 300 ms, so a modal box cannot stall the run.
    QTimer::singleShot(300, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) box->accept();
    });
    // none.ssd is never created, so opening it fails.
    QVERIFY(!d.ReadFile(dir.filePath("none.ssd")));
    QCOMPARE(d.LastError(), QString("Can'open file. If this is current open file, make backup and open copy!"));
}

QTEST_MAIN(ReadSsdDialogTest)
#include "read_ssd_dialog_test.moc"
