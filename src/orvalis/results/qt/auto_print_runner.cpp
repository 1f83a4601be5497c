// The check on its own connection, and drawing the job page by page.
#include "orvalis/results/qt/auto_print_runner.h"

#include <QDir>

#include <cstdio>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "common/widgets/q_text.h"
#include "orvalis/db/db_date.h"
#include "orvalis/db/event_database.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

// The style hint and fixed pitch let Qt fall back to another fixed-width font when this family is
// missing.
QFont MonoFont(int size, bool bold) {
    QFont f("Courier New", size);
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setBold(bold);
    return f;
}

// Draws lines top to bottom; a new page starts when less than two line heights remain.
class PageWriter {
public:
    PageWriter(QPrinter& printer, QPainter& painter) : printer_(printer), painter_(painter) {
        // Heights and y positions are in printer pixels. scale_ turns x positions given at 96 per
        // inch into printer pixels.
        height_ = printer.pageLayout().paintRectPixels(printer.resolution()).height();
        scale_ = printer.resolution() / 96.0;
    }
    int Page() const { return page_; }
    bool AtTop() const { return y_ == 0; }
    // Line height of a font: the height of "I" times the factor.
    int LineHeight(const QFont& f, double factor) const {
        // The metrics are taken on the printer, so the height is in printer pixels and matches
        // height_.
        return static_cast<int>(QFontMetrics(f, &printer_).boundingRect("I").height() * factor);
    }
    void Line(int x, const QString& text, const QFont& font, double factor) {
        painter_.setFont(font);
        // The height is at least 1, so every line moves y_ down.
        const int h = std::max(1, LineHeight(font, factor));
        // drawText places text by its baseline, so the ascent is added to the line's top.
        painter_.drawText(static_cast<int>(x * scale_), y_ + QFontMetrics(font, &printer_).ascent(), text);
        y_ += h;
        // The check runs after the line is drawn. With a height of 1000 and h = 40, a line that
        // brings y_ to 930 leaves 70 < 80, so a new page starts.
        if (height_ - y_ < 2 * h) NewPage();
    }
    bool NewPage() {
        // When the printer refuses a new page, the page number and y_ stay as they are.
        if (!printer_.newPage()) return false;
        ++page_;
        y_ = 0;
        return true;
    }

private:
    QPrinter& printer_;
    QPainter& painter_;
    int height_ = 0;
    double scale_ = 1.0;
    int page_ = 1;
    int y_ = 0;
};

QString PrinterTrouble(const QPrinter& printer) {
    // A PDF target is named by its file, a printer by its name, and an empty name by "the
    // printer".
    const QString name = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : printer.printerName();
    return "The print job could not be completed on " + (name.isEmpty() ? QString("the printer") : name) +
           "; the classes stay due and print at the next check.";
}

}  // namespace

// The connection is opened here, so a missing or unreadable database fails at construction with
// DbError.
AutoPrintRunner::AutoPrintRunner(const std::string& eventDir, int timeFracLen)
    : db_(ConnectResultsDatabase(eventDir)), timeFracLen_(timeFracLen) {}

int AutoPrintRunner::ZeroTime(int day) {
    Statement s = db_.Prepare("SELECT etime FROM Event WHERE eday=?1");
    s.Bind(1, day);
    // With no Event row for the day, or no time in it, the zero time is 0. Otherwise the stored
    // time is scaled by 100.
    if (!s.Step()) return 0;
    const std::optional<int> t = s.TimeAt(0);
    return t ? *t * 100 : 0;
}

AutoCheckResult AutoPrintRunner::Check(const AutoPrintConfig& config, int day, bool force, const LocalDateTime& now,
                                       const AutoPrintTarget& target) {
    AutoCheckResult r;
    r.now = now;
    try {
        // The rows are read fresh on every check through this object's own connection.
        const std::vector<AutoRow> rows = QueryAutoRows(db_, day, config.setup.daySum == 1);
        CheckInput in;
        in.day = day;
        in.now = now;
        in.zeroTime = ZeroTime(day);
        in.force = force;
        in.timeFracLen = timeFracLen_;
        r.plan = PlanCheck(config, rows, in);
    } catch (const std::exception& e) {
        r.error = QString("The check could not read the results: ") + e.what();
        return r;
    }
    // When nothing is due, no printer is touched: printed stays false and the error stays empty.
    if (r.plan.job.Empty()) return r;
    QPrinter printer(QPrinter::HighResolution);
    char name[64];
    // The counter goes up for each job with something to print, so two jobs within the same second
    // still get different file names.
    std::snprintf(name, sizeof name, "autoresults_%d_%04d%02d%02d_%02d%02d%02d_%d.pdf", day, now.year, now.month, now.day,
                  now.hour, now.minute, now.second, ++pdfCount_);
    // The file name is used only by a PDF target; a printer target ignores it.
    r.error = PrepareTarget(printer, target, name);
    if (!r.error.isEmpty()) return r;
    r.error = PrintAutoJob(printer, r.plan.job);
    r.printed = r.error.isEmpty();
    // pdfFile is set only for a PDF target whose job printed without error.
    if (r.printed && !target.pdfDir.isEmpty()) r.pdfFile = printer.outputFileName();
    return r;
}

QString PrepareTarget(QPrinter& printer, const AutoPrintTarget& target, const QString& pdfName) {
    if (!target.pdfDir.isEmpty()) {
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(target.pdfDir)) return "Cannot create the folder " + target.pdfDir;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(target.pdfDir).filePath(pdfName));
        return {};
    }
    // An empty printer name means the system default, and the printer must be among the available
    // ones before it is used.
    const QString name = target.printerName.isEmpty() ? QPrinterInfo::defaultPrinterName() : target.printerName;
    if (name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(name))
        return "The printer " + (name.isEmpty() ? QString("(none)") : name) + " is not available";
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    return {};
}

QString PrintAutoJob(QPrinter& printer, const AutoPrintJob& job) {
    printer.setDocName("OV auto results");
    printer.setCopyCount(1);
    // Orientation and copy count are set before painting begins, so they hold from the first page.
    printer.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) return PrinterTrouble(printer);
    PageWriter w(printer, painter);
    const QFont header = MonoFont(8, false);
    const QFont result = MonoFont(job.fontSize, true);
    bool first = true;
    for (const PrintedClass& c : job.classes) {
        // A class starts a new page only when page breaks are on and the page already has text, so
        // no blank page is printed. The first class never breaks.
        if (!first && job.pageBreak && !w.AtTop()) w.NewPage();
        first = false;
        // Each class opens with its header in the small font, after the current page number, for
        // example " - 3 - ".
        w.Line(10, QString(" - %1 - ").arg(w.Page()) + Q(c.header), header, 1.2);
        // The class name is printed as a separate line only when page breaks are off.
        if (!job.pageBreak) w.Line(30, Q(c.name), result, 1.1);
        for (const std::string& l : c.lines) w.Line(5, Q(l), result, 1.1);
    }
    // A failed end and a printer left in its error state are both reported as trouble.
    if (!painter.end() || printer.printerState() == QPrinter::Error) return PrinterTrouble(printer);
    return {};
}

QString PrintAutoTable(QPrinter& printer, const QStringList& lines) {
    printer.setDocName("OV auto results table");
    printer.setPageOrientation(QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) return PrinterTrouble(printer);
    PageWriter w(printer, painter);
    const QFont font = MonoFont(10, false);
    // Every line uses the same font and factor, so the page breaks come at a fixed line count.
    for (const QString& l : lines) w.Line(10, l, font, 1.2);
    if (!painter.end() || printer.printerState() == QPrinter::Error) return PrinterTrouble(printer);
    return {};
}

}  // namespace orv
