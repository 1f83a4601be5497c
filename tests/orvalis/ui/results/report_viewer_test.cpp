// The report viewer on a written page: busy while loading, then the text saved as UTF-16 LE
// without a byte-order mark, the document saved as HTML, and printed into a PDF file.
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "orvalis/ui/results/report_viewer.h"

using namespace orv;

class ReportViewerTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Writes a small HTML page as UTF-8 holding a non-ASCII letter; the QFile closes at the end of
    // the function, before the viewer reads the page.
    QString Page() {
        const QString path = dir_.filePath("result.htm");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QString("<html><body><h1>H21 Results</h1><pre>1. Mari T\u00f5nisson  0:31:05</pre></body></html>")
                    .toUtf8());
        return path;
    }

private slots:
    void showsSavesAndPrintsAPage() {
        TfwbReport viewer;
        viewer.SetQuiet(true);
        viewer.show();
        // "unset" marks a callback not yet called, since an empty string reports success and a
        // non-empty one an error.
        QString error = "unset";
        viewer.SaveTextTo(dir_.filePath("none.txt"), [&](const QString& e) { error = e; });
        // With nothing loaded, saving text reports an error.
        QVERIFY(!error.isEmpty());  // no document yet

        bool loaded = false, ok = false;
        // Loaded carries whether the page loaded; the lambda records both that it arrived and its
        // result.
        connect(&viewer, &TfwbReport::Loaded, this, [&](bool result) { loaded = true, ok = result; });
        viewer.ShowFile(Page());
        // Loading happens in the background, so the test waits for the signal, up to 30 seconds.
        QVERIFY(QTest::qWaitFor([&] { return loaded; }, 30000));
        QVERIFY(ok);
        QVERIFY(viewer.HasDocument());
        QVERIFY(viewer.ToolBar().isEnabled());

        const QString txt = dir_.filePath("result.txt");
        error = "unset";
        viewer.SaveTextTo(txt, [&](const QString& e) { error = e; });
        // Saving reports through the callback later, so each save waits until "unset" is replaced.
        QVERIFY(QTest::qWaitFor([&] { return error != "unset"; }, 30000));
        QCOMPARE(error, QString());
        QFile f(txt);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.startsWith("\xFF\xFE"));
        // The bytes are read as UTF-16 code units, two bytes each, so a page of n units takes 2n
        // bytes.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        QVERIFY2(text.contains("H21 Results"), qPrintable(text));
        QVERIFY(text.contains("Mari T\u00f5nisson  0:31:05"));
        // The first two bytes are H then zero: little-endian order, with the text starting at once
        // and no byte-order mark.
        QCOMPARE(bytes.mid(0, 2), QByteArray("H\0", 2));

        const QString htm = dir_.filePath("copy.htm");
        error = "unset";
        viewer.SaveHtmlTo(htm, [&](const QString& e) { error = e; });
        QVERIFY(QTest::qWaitFor([&] { return error != "unset"; }, 30000));
        QCOMPARE(error, QString());
        QFile h(htm);
        QVERIFY(h.open(QIODevice::ReadOnly));
        QVERIFY(h.readAll().contains("<h1>H21 Results</h1>"));

        const QString pdf = dir_.filePath("result.pdf");
        error = "unset";
        viewer.PrintToPdf(pdf, [&](const QString& e) { error = e; });
        QVERIFY(QTest::qWaitFor([&] { return error != "unset"; }, 30000));
        QCOMPARE(error, QString());
        QProcess p;
        // The PDF is checked by extracting its text with the pdftotext tool, writing to standard
        // output through "-".
        p.start("pdftotext", {pdf, "-"});
        QVERIFY(p.waitForFinished(20000));
        QVERIFY(p.readAllStandardOutput().contains("H21 Results"));

        // A folder that cannot take the file: a clear message.
        error = "unset";
        // Saving into a folder that does not exist reports "Cannot write" through the same
        // callback.
        viewer.SaveTextTo("/nonexistent-folder/x.txt", [&](const QString& e) { error = e; });
        QVERIFY(QTest::qWaitFor([&] { return error != "unset"; }, 30000));
        QVERIFY(error.contains("Cannot write"));
    }
};

int main(int argc, char** argv) {
    // PrepareWebEngine runs before the QApplication is created, which the QTEST_MAIN macro gives
    // no room for.
    PrepareWebEngine();
    QApplication app(argc, argv);
    ReportViewerTest t;
    return QTest::qExec(&t, argc, argv);
}
#include "report_viewer_test.moc"
