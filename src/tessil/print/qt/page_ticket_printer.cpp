// Drawing tickets on QPrinter and QPdfWriter.
#include "tessil/print/qt/page_ticket_printer.h"

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <filesystem>

#include "tessil/print/qt/ticket_painter.h"

namespace orv {

namespace {

constexpr int kPdfDpi = 600;

// A device to draw one document on: a PDF file or the named printer.
class Document {
public:
    // One Document is one PDF file or one print job; the painter is started here and must be
    // finished with End.
    Document(const PageTarget& target, const QString& fileName, const QString& title, const QPageSize& size) {
        if (target.pdf) {
            const QString path = QDir(QString::fromStdString(target.where)).filePath(fileName);
            pdf_ = std::make_unique<QPdfWriter>(path);
            pdf_->setResolution(kPdfDpi);
            pdf_->setTitle(title);
            pdf_->setCreator("Tessil");
            pdf_->setPageSize(size);
            // Zero margins so every origin is measured from the paper edge.
            pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
            device_ = pdf_.get();
        } else {
            const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(target.where));
            if (info.isNull())
                throw PrintError("Printer ERROR " + target.where + "\r # the printer is not known to the system");
            printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            printer_->setDocName(title);
            printer_->setPageOrientation(QPageLayout::Portrait);
            // Full-page mode makes coordinates start at the paper corner, matching the PDF branch.
            printer_->setFullPage(true);
            // A size with no standard page id is not set, so the printer keeps the paper it has
            // loaded.
            if (!target.pdf && size.id() != QPageSize::Custom) printer_->setPageSize(size);
            if (!printer_->isValid()) throw PrintError("Printer ERROR " + target.where + "\r # the printer cannot print");
            device_ = printer_.get();
        }
        if (!painter_.begin(device_)) throw PrintError("Printer ERROR " + target.where + "\r # cannot start " + title.toStdString());
    }
    ~Document() {
        // Ends the painter when End was never reached, for example after an exception while
        // painting.
        if (painter_.isActive()) painter_.end();
    }

    QPainter& Painter() { return painter_; }
    QPagedPaintDevice& Device() { return *device_; }
    bool NewPage() { return device_->newPage(); }
    void End(const std::string& where) {
        // For a PDF, ending the painter completes the file, so a failure here means the ticket was
        // not produced.
        if (!painter_.end()) throw PrintError("Printer ERROR " + where + "\r # the document could not be finished");
    }

private:
    std::unique_ptr<QPdfWriter> pdf_;
    std::unique_ptr<QPrinter> printer_;
    QPagedPaintDevice* device_ = nullptr;
    QPainter painter_;
};

QString TicketFileName(const char* prefix, const TicketJob& job) {
    // For prefix "ticket", card 123456 and job 7 this gives "ticket_123456_0007.pdf".
    return QString("%1_%2_%3.pdf").arg(prefix).arg(job.input.record.cardNumber).arg(job.number, 4, 10, QChar('0'));
}

}  // namespace

PageTicketPrinter::PageTicketPrinter(PageTarget target, const LayoutChoice& layout, const std::string& programDir)
    : target_(std::move(target)), kind_(layout.kind) {
    // Raw layouts are refused here, so the Raw case in Print is never reached.
    if (kind_ == LayoutKind::Raw) throw LayoutError("a raw-printer layout prints only on a raw queue");
    if (kind_ == LayoutKind::Driver) {
        driver_ = LoadDriverLayout(layout.path);
        // The layout's problems are copied so Problems can report them for both driver and A5
        // layouts.
        problems_ = driver_.problems;
    } else if (kind_ == LayoutKind::A5) {
        // The A5 layout always reads its settings from this fixed file in the program directory.
        a5_ = LoadA5Settings((std::filesystem::path(programDir) / "A5_Liistakule.ini").string());
        problems_ = a5_.problems;
    }
    // The PDF folder is created up front so every Document can open its file in it.
    if (target_.pdf) QDir().mkpath(QString::fromStdString(target_.where));
}

PageTicketPrinter::~PageTicketPrinter() = default;

std::string PageTicketPrinter::Name() const { return (target_.pdf ? "PDF " : "printer ") + target_.where; }

void PageTicketPrinter::Print(const TicketJob& job) {
    switch (kind_) {
        case LayoutKind::Driver: PrintDriver(job); break;
        case LayoutKind::A5: PrintA5(job); break;
        case LayoutKind::A4:
            // The collector returns zero or more filled pages; a ticket that does not fill a page
            // stays collected until a later ticket or Flush.
            for (const A4Page& page : a4_.Add(A4Block(job.input))) PrintA4(page);
            break;
        case LayoutKind::Raw: break;
    }
}

void PageTicketPrinter::Flush() {
    if (kind_ != LayoutKind::A4) return;
    // Prints the partly filled last A4 page, if the collector holds one.
    if (auto page = a4_.Flush()) PrintA4(*page);
}

void PageTicketPrinter::PrintDriver(const TicketJob& job) {
    const std::vector<TicketLine> lines = DriverTicket(job.input, driver_.Formats(), job.date);
    const TicketFonts fonts = DriverFonts(driver_);
    // A PDF ticket is as long as its text, like a receipt; a printer uses its own paper.
    const double heightMm = driver_.topMarginMm * 2 + TicketLinesHeightMm(lines, fonts);
    const QPageSize size(QSizeF(driver_.paperWidthMm, std::max(heightMm, 40.0)), QPageSize::Millimeter, "Ticket",
                         QPageSize::ExactMatch);
    Document doc(target_, TicketFileName("ticket", job), "Zarn_print", size);
    // Margins are converted with the resolution of the device actually printed on.
    const QPointF origin(MmToPixels(doc.Device(), driver_.leftMarginMm), MmToPixels(doc.Device(), driver_.topMarginMm));
    // Lines flagged as starting a new page continue on a new page of this document.
    PaintTicketLines(doc.Painter(), lines, fonts, origin, [&doc] { return doc.NewPage(); });
    doc.End(target_.where);
}

void PageTicketPrinter::PrintA5(const TicketJob& job) {
    Document doc(target_, TicketFileName("a5", job), "SI_A5", QPageSize(QPageSize::A5));
    // The A5 text begins 10 mm further right than the configured left margin and 10 mm from the
    // top.
    const QPointF origin(MmToPixels(doc.Device(), a5_.leftMarginMm + 10), MmToPixels(doc.Device(), 10));
    PaintTicketLines(doc.Painter(), A5Ticket(job.input), A5Fonts(a5_), origin);
    doc.End(target_.where);
}

void PageTicketPrinter::PrintA4(const A4Page& page) {
    // pages_ counts A4 pages over the printer's lifetime, so the third page becomes
    // "a4_page_0003.pdf".
    ++pages_;
    Document doc(target_, QString("a4_page_%1.pdf").arg(pages_, 4, 10, QChar('0')), "SI_A4", QPageSize(QPageSize::A4));
    // Three columns share the width inside 10 mm side margins: (210 - 20) / 3 is about 63.3 mm, so
    // column 2 starts at about 136.7 mm.
    const double columnMm = (210.0 - 20.0) / 3.0;
    for (size_t c = 0; c < page.columns.size(); ++c) {
        const QPointF origin(MmToPixels(doc.Device(), 10 + columnMm * c), MmToPixels(doc.Device(), 10));
        PaintTicketLines(doc.Painter(), page.columns[c], A4Fonts(), origin);
    }
    doc.End(target_.where);
}

QImage RenderDriverTicket(const TicketJob& job, const DriverLayout& layout, int dpi) {
    const std::vector<TicketLine> lines = DriverTicket(job.input, layout.Formats(), job.date);
    const TicketFonts fonts = DriverFonts(layout);
    const double heightMm = layout.topMarginMm * 2 + TicketLinesHeightMm(lines, fonts);
    // Millimetres to pixels at the requested resolution: 80 mm at 150 dpi gives 472 pixels.
    const auto px = [dpi](double mm) { return static_cast<int>(mm * dpi / 25.4); };
    QImage image(px(layout.paperWidthMm), px(heightMm), QImage::Format_RGB32);
    // The image's resolution is set so the painter sizes point fonts for this dpi.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
    // The image memory is not initialised, so it is filled white before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    PaintTicketLines(painter, lines, fonts, QPointF(px(layout.leftMarginMm), px(layout.topMarginMm)));
    return image;
}

}  // namespace orv
