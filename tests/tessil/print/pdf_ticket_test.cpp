// Tickets drawn into PDF files through Qt's print path: one file per ticket with the ticket's text, the
// stand label on a second page, the A5 strip on an A5 page, the A4 page collecting several runners.
// The files are read back with pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QImage>

#include <cstdlib>

#include <filesystem>
#include <fstream>

#include "tessil/print/layout_list.h"
#include "tessil/print/qt/page_ticket_printer.h"
#include "tessil/print/qt/ticket_printers.h"
#include "tessil/print/qt/ticket_painter.h"
#include "tessil/print/split_lines.h"

namespace orv {
namespace {

// One QGuiApplication lives for the whole test run, and argc and argv are static because Qt
// requires them to stay valid as long as the application object exists.
class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "pdf_ticket_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
// The environment is registered during static initialisation, and gtest takes ownership of it.
const auto* const kEnv = testing::AddGlobalTestEnvironment(new QtEnvironment);

// Waits up to 20 s and returns only standard output, so a tool that fails or times out yields
// whatever it printed so far.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int Pages(const QString& pdf) {
    const QString info = RunTool("pdfinfo", {pdf});
    const auto at = info.indexOf("Pages:");
    // Takes the rest of the line after "Pages:", so "Pages:          2" gives 2; -1 when pdfinfo
    // printed no such line.
    return at < 0 ? -1 : info.mid(at + 6).trimmed().section('\n', 0, 0).toInt();
}

// The text of a PDF with runs of blanks as one blank (the tool's spacing is its own).
QString Text(const QString& pdf) { return RunTool("pdftotext", {"-layout", pdf, "-"}).replace(QRegularExpression(" +"), " "); }

class PdfTicketTest : public testing::Test {
protected:
    void SetUp() override {
        // The test is skipped when the poppler tools are not installed.
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) GTEST_SKIP() << "pdfinfo/pdftotext missing (poppler-utils)";
        ASSERT_TRUE(dir_.isValid());
        out_ = dir_.filePath("out");
        // A driver layout with 4 mm and 3 mm margins is written into the temporary folder; PDFs go
        // to its out subfolder.
        std::ofstream(dir_.filePath("Receipt80.spd").toStdString())
            << "[Common]\nDescription=80 mm\nLeft_Margin=4\nTop_Margin=3\n[Fonts]\nSplits_font=DejaVu Sans Mono\n";
    }

    // Lists only the PDF files, sorted by name, so the order of printing can be checked.
    QStringList Files() const { return QDir(out_).entryList({"*.pdf"}, QDir::Files, QDir::Name); }

    TicketJob Job(int number, int card) const {
        TicketJob job;
        job.number = number;
        job.input = SampleTicket();
        job.input.record.cardNumber = card;
        job.date = "13.12.2026";
        return job;
    }

    QTemporaryDir dir_;
    QString out_;
};

TEST_F(PdfTicketTest, DriverTicketOnePdfPerTicket) {
    auto choice = MakeTicketPrinter("pdf:" + out_.toStdString(), LayoutByName("Receipt80.spd", dir_.path().toStdString()),
                                    dir_.path().toStdString());
    choice.printer->Print(Job(1, 2012345));
    TicketJob label = Job(2, 2012346);
    label.input.header.labelForStand = true;
    choice.printer->Print(label);
    const QStringList files = Files();
    // File names are ticket_<card>_<job number as four digits>.pdf.
    ASSERT_EQ(files, (QStringList{"ticket_2012345_0001.pdf", "ticket_2012346_0002.pdf"}));
    const QString first = QDir(out_).filePath(files[0]);
    EXPECT_EQ(Pages(first), 1);
    const QString text = Text(first);
    EXPECT_TRUE(text.contains("Mari Maasikas")) << text.toStdString();
    EXPECT_TRUE(text.contains("W21/101/2012345"));
    EXPECT_TRUE(text.contains("= :31:42"));
    EXPECT_TRUE(text.contains("1+( 31) 00:05:00 05:00 6:15min/km")) << text.toStdString();
    EXPECT_TRUE(text.contains("F. 00:31:42 00:52 5:47min/km"));
    EXPECT_TRUE(text.contains("13.12.2026"));
    // The ticket marked for the stand label has that label on a second page.
    EXPECT_EQ(Pages(QDir(out_).filePath(files[1])), 2);
}

TEST_F(PdfTicketTest, A5StripOnAnA5Page) {
    auto choice = MakeTicketPrinter("pdf:" + out_.toStdString(), LayoutByName("A5", ""), dir_.path().toStdString());
    choice.printer->Print(Job(1, 555));
    ASSERT_EQ(Files().size(), 1);
    const QString pdf = QDir(out_).filePath(Files()[0]);
    EXPECT_TRUE(RunTool("pdfinfo", {pdf}).contains("(A5)"));
    // The strip puts runner number, card, start, finish and result on one line.
    EXPECT_TRUE(Text(pdf).contains("101 555 S:10:00:00 F:10:31:42 = 31:42"));
}

TEST_F(PdfTicketTest, A4PageCollectsRunnersUntilFlushed) {
    auto choice = MakeTicketPrinter("pdf:" + out_.toStdString(), LayoutByName("A4", ""), dir_.path().toStdString());
    for (int i = 1; i <= 30; ++i) choice.printer->Print(Job(i, 1000 + i));
    // Full pages are written as soon as they fill; 30 blocks of 10 lines do not fit three columns
    // of one page.
    const int fullPages = Files().size();
    EXPECT_GE(fullPages, 1);  // 30 blocks of 10 lines do not fit three columns of one page
    // Flush writes the partly filled last page as one more file.
    choice.printer->Flush();
    const QStringList files = Files();
    EXPECT_EQ(files.size(), fullPages + 1);
    QString all;
    for (const QString& f : files) {
        EXPECT_EQ(Pages(QDir(out_).filePath(f)), 1);
        all += Text(QDir(out_).filePath(f));
    }
    // Each card number must appear somewhere across the page files.
    for (int i = 1; i <= 30; ++i) EXPECT_TRUE(all.contains(QString(" SPORTident:%1").arg(1000 + i))) << i;
}

// The driver layouts shipped in share/tessil: the widest split line (with speed) fits the paper.
TEST(ShippedDriverLayouts, SplitLinesFitThePaper) {
    const char* src = std::getenv("ORV_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    // Receipt printers print 72 mm of 80 mm paper and 48 mm of 58 mm paper.
    for (const auto& [file, printable] : {std::pair{"Receipt80.spd", 72.0}, std::pair{"Receipt58.spd", 48.0}}) {
        const DriverLayout l = LoadDriverLayout(std::string(src) + "/share/tessil/" + file);
        EXPECT_TRUE(l.problems.empty()) << file;
        TicketInput in = SampleTicket();
        in.speed = SpeedOption::MinKm;
        const SplitLines s = BuildSplitLines(in, l.Formats());
        QImage probe(1, 1, QImage::Format_Mono);
        // 600 / 0.0254 dots per metre is 600 dpi, so a width in dots times 25.4 / 600 gives
        // millimetres; for example, 1200 dots is 50.8 mm.
        probe.setDotsPerMeterX(static_cast<int>(600 / 0.0254));
        const QFontMetricsF m(DriverFonts(l).splits, &probe);
        double widest = 0;
        for (const std::string& line : s.controls) widest = std::max(widest, m.horizontalAdvance(QString::fromStdString(line)));
        const double mm = widest * 25.4 / 600;
        // The left margin plus the widest split line must stay within the printable width.
        EXPECT_LE(l.leftMarginMm + mm, printable) << file << ": " << mm << " mm";
    }
}

TEST_F(PdfTicketTest, WrongTargetsAndLayouts) {
    const std::string dir = dir_.path().toStdString();
    // A target prefix other than the known ones is an invalid_argument.
    EXPECT_THROW(MakeTicketPrinter("fax:1", LayoutByName("A4", ""), dir), std::invalid_argument);
    std::ofstream(dir_.filePath("APrint58.spd").toStdString()) << "[Common]\n";
    // The test expects LayoutError for a raw APrint layout sent to a pdf target, and for a driver
    // layout sent to a raw queue.
    EXPECT_THROW(MakeTicketPrinter("pdf:" + out_.toStdString(), LayoutByName("APrint58.spd", dir), dir), LayoutError);
    EXPECT_THROW(MakeTicketPrinter("raw:q", LayoutByName("Receipt80.spd", dir), dir), LayoutError);
}

}  // namespace
}  // namespace orv
