// Class selection dialog: moves keep table order on the way back, groups, starting empty.
#include <QTimer>
#include <QtTest>

#include "orvalis/ui/widgets/select_class_dialog.h"

using namespace orv;

namespace {
QStringList Texts(const QListWidget& l) {
    QStringList out;
    for (int i = 0; i < l.count(); ++i) out << l.item(i)->text();
    return out;
}
}  // namespace

class SelectClassTest : public QObject {
    Q_OBJECT

private slots:
    // Items are selected in the order 2 then 0, yet the selected list reads M21, M35, so
    // MoveSelected follows table order and not the order of selection.
    void movesAndReturnsInTableOrder() {
        TfSelectClass dlg({"M21", "W21", "M35", "W35"}, {});
        dlg.Available().item(2)->setSelected(true);  // M35
        dlg.Available().item(0)->setSelected(true);  // M21
        dlg.MoveSelected();
        QCOMPARE(Texts(dlg.Available()), QStringList({"W21", "W35"}));
        QCOMPARE(dlg.SelectedClasses(), QStringList({"M21", "M35"}));
        // Item 1 of the selected list is M35; returned alone, it lands between W21 and W35, which
        // is its place in the table list, not at the end.
        dlg.Selected().item(1)->setSelected(true);  // M35 back, between W21 and W35
        dlg.ReturnSelected();
        QCOMPARE(Texts(dlg.Available()), QStringList({"W21", "M35", "W35"}));
        dlg.MoveAll();
        QCOMPARE(dlg.SelectedClasses(), QStringList({"M21", "W21", "M35", "W35"}));
        dlg.ReturnAll();
        QCOMPARE(Texts(dlg.Available()), QStringList({"M21", "W21", "M35", "W35"}));
    }

    // The group text is split at semicolons and trimmed; the empty entries and NOPE, which is not
    // in the table, add nothing, and W21 comes before M21 as in the group, not as in the table.
    void groupMovesItsClassesTrimmed() {
        TfSelectClass dlg({"M21", "W21", "M35", "W35"}, {{"Elite", " W21 ; M21;;NOPE;"}, {"Old", "M35"}});
        dlg.ChooseGroup("Elite");
        QCOMPARE(dlg.SelectedClasses(), QStringList({"W21", "M21"}));
        dlg.ChooseGroup("Elite");  // already chosen: nothing twice
        QCOMPARE(dlg.SelectedClasses(), QStringList({"W21", "M21"}));
        QCOMPARE(Texts(dlg.Available()), QStringList({"M35", "W35"}));
    }

    void runKeepsOrClearsTheSelection() {
        TfSelectClass dlg({"M21", "W21"}, {});
        dlg.MoveAll();
        // A zero-delay timer fires only once Run's event loop is running, so it ends the modal
        // dialog from inside it, with accept here and reject below.
        QTimer::singleShot(0, &dlg, &QDialog::accept);
        QVERIFY(dlg.Run(false));
        QCOMPARE(dlg.SelectedClasses(), QStringList({"M21", "W21"}));
        QTimer::singleShot(0, &dlg, &QDialog::reject);
        // Run(true) ended by reject returns false, and afterwards the selected list is empty even
        // though MoveAll filled it before.
        QVERIFY(!dlg.Run(true));
        QVERIFY(dlg.SelectedClasses().isEmpty());
    }
};

QTEST_MAIN(SelectClassTest)
#include "select_class_test.moc"
