// Database editor: table grid editing, write statements need confirmation, export limits
// and the two export formats.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sstream>

#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"
#include "orvalis/ui/dbtools/db_editor.h"
#include "orvalis/ui/widgets/field_selection_dialog.h"

using namespace orv;

// Drives the database editor parts through Qt Test slots: the field selection dialog's limit
// parsing and ticks, the CSV and XLSX writers fed from a shared 250-row sample table, and the
// editor grid over a results database in the temporary directory. Each writer takes the table plus
// a field order and a row limit, and returns the number of rows it wrote. The grid test edits
// through the model and reads the change back with a prepared statement. It then runs SQL through
// a confirm callback that refuses, so a write is asked about once and a read is not.
class DbEditorTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Builds 250 rows whose name holds a semicolon and quotes, so the CSV writer must quote the
    // field and double the quotes; the note cell is always empty.
    TableData Sample() {
        TableData d;
        d.columns = {"number", "name", "note"};
        for (int i = 1; i <= 250; ++i)
            d.rows.push_back({{std::to_string(i), true}, {"Runner; \"" + std::to_string(i) + "\"", false}, {std::nullopt, false}});
        return d;
    }

private slots:
    void exportLimitTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");  // -2 = invalid
        QTest::newRow("all") << "All" << -1;
        QTest::newRow("number") << "500" << 500;
        QTest::newRow("word") << "many" << -2;
        QTest::newRow("negative") << "-5" << -2;
    }
    void exportLimitTexts() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        TfrmFieldSelection dlg({"a", "b"});
        dlg.SetLimitText(text);
        const auto got = dlg.Limit();
        // Limit() gives an empty optional for text it rejects, and -2 folds that into the int
        // column; "All" maps to -1 as the no-limit value.
        QCOMPARE(got ? *got : -2, limit);
    }

    void fieldTicksSelectAndInvert() {
        TfrmFieldSelection dlg({"a", "b", "c"});
        QCOMPARE(dlg.Selected(), (std::vector<int>{0, 1, 2}));
        dlg.Fields().item(1)->setCheckState(Qt::Unchecked);
        // With b unticked, inverting leaves only b ticked, so Selected reports index 1.
        dlg.InvertSelection();
        QCOMPARE(dlg.Selected(), (std::vector<int>{1}));
        dlg.SelectAll(false);
        QVERIFY(dlg.Selected().empty());
    }

    void csvHonoursFieldsLimitAndQuoting() {
        std::ostringstream out;
        std::vector<int> progress;
        // Field order {1, 0} puts name before number and leaves note out, and limit 200 stops
        // after 200 of the 250 rows; progress is stored positive and, on the final done call,
        // negative, so 100, 200, -200 means a report every 100 rows plus one on finishing.
        const int n = WriteCsv(Sample(), {{1, 0}, 200}, out, [&](int c, bool done) { progress.push_back(done ? -c : c); });
        QCOMPARE(n, 200);
        const std::string text = out.str();
        QVERIFY(text.rfind("name;number\r\n\"Runner; \"\"1\"\"\";1\r\n", 0) == 0);
        // 201 newlines: the header plus 200 rows, each ended by CRLF.
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 201L);
        QCOMPARE(progress, (std::vector<int>{100, 200, -200}));
    }

    void xlsxIsWritten() {
        const QString path = dir_.filePath("out.xlsx");
        // A limit of -1 writes all 250 rows.
        QCOMPARE(WriteXlsx(Sample(), {{0, 1, 2}, -1}, path.toStdString()), 250);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // An xlsx file is a zip archive, and zip files begin with the bytes PK.
        QVERIFY(f.read(2) == "PK");
        // A path inside a directory that does not exist makes WriteXlsx throw runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 WriteXlsx(Sample(), {{0}, -1}, dir_.filePath("no/dir/x.xlsx").toStdString()));
    }

    void gridEditsTableAndWritesNeedConfirmation() {
        // Opened with 2 races, so the Event grid is expected to show two rows.
        Database db = OpenResultsDatabase(dir_.path().toStdString(), 2);
        TfDbEditor editor(db, {});
        editor.ShowTable("Event");
        DbGridModel& m = editor.Model();
        QCOMPARE(m.rowCount(), 2);
        // Finds the name column by its header, so the test does not depend on column order.
        const int nameCol = static_cast<int>(std::find(m.Data().columns.begin(), m.Data().columns.end(), "name") -
                                             m.Data().columns.begin());
        // Row 1 is the second race; the edit reaches the database at once, as the SELECT on eday =
        // 2 confirms.
        QVERIFY(m.setData(m.index(1, nameCol), "Long distance", Qt::EditRole));
        Statement s = db.Prepare("SELECT name FROM Event WHERE eday = 2");
        QVERIFY(s.Step());
        QCOMPARE(QString::fromStdString(s.Text(0)), QString("Long distance"));

        int asked = 0;
        editor.SetConfirm([&](const QString&) { ++asked; return false; });
        editor.RunSql("DELETE FROM Event");
        QCOMPARE(asked, 1);
        editor.RunSql("SELECT COUNT(*) AS n FROM Event");
        QCOMPARE(asked, 1);  // reading needs no confirmation
        // A count of 2 shows that the refused DELETE left both rows in place; the grid now holds
        // the query result.
        QCOMPARE(m.index(0, 0).data().toString(), QString("2"));
        QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));  // query rows are not editable
    }
};

QTEST_MAIN(DbEditorTest)
#include "db_editor_test.moc"
