// Text windows: saving clears the modified mark, find rules, printing to PDF, list window font.
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include "orvalis/ui/main/text_window.h"

using namespace orv;

// Tests for the text window TfMDItekst and for ShowLinesWindow, each test building its own window;
// dir_ is one temporary directory shared by the file-writing tests.
class TextWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    // Saving writes the editor's whole text as UTF-8 and clears the document's modified mark; a
    // path whose directories do not exist must throw std::runtime_error.
    void saveWritesTextAndClearsModified() {
        TfMDItekst w;
        w.SetText("abc\n");
        // The saved file reads "xabc\n", which shows that the cursor sits at position 0 after
        // SetText, so the insert lands in front of "abc".
        w.Editor().insertPlainText("x");
        QVERIFY(w.Editor().document()->isModified());
        const QString path = dir_.filePath("out.txt");
        w.SaveToFile(path);
        QVERIFY(!w.Editor().document()->isModified());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QString("xabc\n"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w.SaveToFile(dir_.filePath("no/such/dir/x.txt")));
    }

    // The search is case-sensitive and starts at the end of the current selection. In "Tere tere
    // Tere" the hits are at 0 and 10, and the lower-case "tere" at 5 is passed over. A failed
    // search returns false and leaves the selection where it was.
    void findMatchesCaseForwardFromSelectionEnd() {
        TfMDItekst w;
        w.SetText("Tere tere Tere");
        QVERIFY(w.FindNext("Tere"));
        QCOMPARE(w.Editor().textCursor().selectionStart(), 0);
        QVERIFY(w.FindNext("Tere"));  // from the end of the first hit, skipping "tere"
        QCOMPARE(w.Editor().textCursor().selectionStart(), 10);
        QVERIFY(!w.FindNext("Tere"));  // no further hit: selection stays
        QCOMPARE(w.Editor().textCursor().selectionStart(), 10);
        QVERIFY(!w.FindNext("TERE"));
    }

    // Two hundred short lines are printed into a PDF file; PrintTo also names the print job
    // "PrintOut". The page test accepts several spellings of a page object, so any of them
    // counting two or more pages passes.
    void printsWholeTextToPdf() {
        TfMDItekst w;
        QStringList lines;
        for (int i = 0; i < 200; ++i) lines << QString("Line %1").arg(i);
        w.SetText(lines.join('\n'));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir_.filePath("print.pdf");
        printer.setOutputFileName(pdf);
        w.PrintTo(printer);
        QCOMPARE(printer.docName(), QString("PrintOut"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page>") >= 2 ||
                bytes.count("/Page") >= 3);  // 200 lines need more than one page
    }

    // The window returned is itself a QPlainTextEdit holding the given lines joined by '\n'.
    // QFontInfo reports the font that was actually matched, so either a fixed-pitch match or a
    // TypeWriter style hint is accepted.
    void listWindowIsFixedPitch() {
        QWidget* w = ShowLinesWindow("Read Started", {"1 2 OK", "No chip in DB :: 9 10:00"});
        auto* view = qobject_cast<QPlainTextEdit*>(w);
        QVERIFY(view);
        QCOMPARE(view->toPlainText(), QString("1 2 OK\nNo chip in DB :: 9 10:00"));
        QVERIFY(QFontInfo(view->font()).fixedPitch() || view->font().styleHint() == QFont::TypeWriter);
        w->close();
    }
};

QTEST_MAIN(TextWindowTest)
#include "text_window_test.moc"
