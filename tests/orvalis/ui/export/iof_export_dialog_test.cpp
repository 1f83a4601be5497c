// The IOF export dialog: OK without a chosen class says so and keeps the dialog open; with a
// class it closes.
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "event_fixture.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/ui/export/iof_export_dialog.h"

using namespace orv;

// Checks that the IOF export dialog refuses OK until a class is chosen: the first click shows a
// message box named noClassChosen with the kNoClassChosen text, and the dialog stays visible with
// result 0. After SetClasses picks H21, the same button accepts and closes it. Data comes from the
// server event fixture, opened for 2 races at a fixed clock.
class IofExportDialogTest : public QObject {
    Q_OBJECT
    FixedClock clock_{LocalDateTime{2026, 6, 1, 12, 0, 0, 0}};

private slots:
    void okWithoutAClassSaysSo() {
        test::ServerEventFixture fx;
        TdmData data = TdmData::Open(fx.Dir(), "", 2, clock_);
        TfIOFExport dlg(data, QString::fromStdString(fx.Dir()));
        dlg.show();
        QPushButton* ok = dlg.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ok->click();
        // QTRY_VERIFY polls, since the box may appear only once the event loop has run.
        QTRY_VERIFY(dlg.findChild<QMessageBox*>("noClassChosen"));
        QCOMPARE(dlg.findChild<QMessageBox*>("noClassChosen")->text(), QString(kNoClassChosen));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        dlg.findChild<QMessageBox*>("noClassChosen")->close();
        dlg.SetClasses({"H21"});
        ok->click();
        QTRY_VERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(IofExportDialogTest)
#include "iof_export_dialog_test.moc"
