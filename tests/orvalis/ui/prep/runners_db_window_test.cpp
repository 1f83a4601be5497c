// Runners database window: find by the beginning of a field ignoring case, "End of table",
// filter on a number field, and copying ticked fields into a competitor by code.
#include <QTemporaryDir>
#include <QtTest>

#include "orvalis/db/event_database.h"
#include "orvalis/prep/runners_db.h"
#include "orvalis/ui/prep/runners_db_window.h"

using namespace orv;

// Tests for the runners database window on a database filled from a competitor XML list.
class RunnersDbWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Find matches the start of the chosen field and ignores case, so "tam" finds TAMM at row 1. A
    // failed Find returns false and keeps the current row. CopyByCode finds code 12 even though
    // the filter then shows no rows. It copies only the ticked fields and returns false for an
    // unknown code.
    void findFilterAndCopy() {
        QTemporaryDir dir;
        Database db = OpenRunnersDatabase(dir.path().toStdString());
        MergeCompetitorList(db,
                            "<CompetitorList>"
                            "<Competitor><Person><PersonName><Family>Saar</Family><Given>Ann</Given></PersonName>"
                            "<PersonId>5</PersonId></Person><ClubId>Ilves</ClubId></Competitor>"
                            "<Competitor><Person><PersonName><Family>TAMM</Family><Given>Bob</Given></PersonName>"
                            "<PersonId>12</PersonId></Person><ClubId>Kobras</ClubId><CCard><CCardId>8001</CCardId></CCard>"
                            "</Competitor></CompetitorList>");
        TfRunnersDb w(db, {});
        w.SetQuiet(true);
        w.Reload();
        QCOMPARE(w.Model().rowCount(), 2);
        w.SetSearchField("lastname");
        QVERIFY(w.Find("tam"));
        QCOMPARE(w.Grid().currentIndex().row(), 1);
        QVERIFY(!w.Find("zz"));
        QCOMPARE(w.Grid().currentIndex().row(), 1);  // the position stays
        w.SetSearchField("codenr");
        // With codenr as the search field, "12x" becomes 0, and no record has code 0.
        w.FilterRecords("12x");  // not a number: codenr = 0
        QCOMPARE(w.Model().rowCount(), 0);

        RunnerRow competitor;
        competitor.club = "Old";
        // With no field ticked the call returns true and changes nothing in the competitor.
        QVERIFY(w.CopyByCode("1", competitor));  // nothing ticked: copied, nothing changed
        QCOMPARE(QString::fromStdString(competitor.club), QString("Old"));
        // The club and chip number items are ticked by the ending of their text, "/club" and
        // "/chipnr".
        for (int i = 0; i < w.CopyList().count(); ++i)
            if (w.CopyList().item(i)->text().endsWith("/club") || w.CopyList().item(i)->text().endsWith("/chipnr"))
                w.CopyList().item(i)->setCheckState(Qt::Checked);
        QVERIFY(w.CopyByCode("12", competitor));
        QCOMPARE(QString::fromStdString(competitor.club), QString("Kobras"));
        QCOMPARE(QString::fromStdString(competitor.chipnr), QString("8001"));
        QVERIFY(!w.CopyByCode("99", competitor));
    }
};

QTEST_MAIN(RunnersDbWindowTest)
#include "runners_db_window_test.moc"
