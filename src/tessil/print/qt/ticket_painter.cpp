// Ticket painting.
#include "tessil/print/qt/ticket_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>

namespace orv {

namespace {

QFont MakeFont(const std::string& family, int points, bool fixed = false, bool bold = false) {
    QFont f(QString::fromStdString(family));
    f.setPointSize(points);
    // The TypeWriter hint lets Qt fall back to a fixed-pitch font when the family is not
    // installed.
    if (fixed) f.setStyleHint(QFont::TypeWriter);
    f.setBold(bold);
    return f;
}

QFont MakeFont(const LayoutFont& lf, bool fixed = false, bool bold = false) { return MakeFont(lf.family, lf.size, fixed, bold); }

double Advance(const QFont& font, const QPaintDevice* device) {
    // Measured on the target device when one is given, otherwise with the default metrics.
    const QFontMetricsF m = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    return m.height() * 1.1;
}

}  // namespace

const QFont& TicketFonts::For(TicketFont f) const {
    switch (f) {
        case TicketFont::Header: return header;
        case TicketFont::Name: return name;
        case TicketFont::Result: return result;
        case TicketFont::Splits: return splits;
        case TicketFont::Info: return info;
        case TicketFont::Big: return big;
        case TicketFont::Mini: return mini;
    }
    // Reached only for a value outside the enumeration.
    return info;
}

TicketFonts DriverFonts(const DriverLayout& l) {
    TicketFonts f;
    // Header and split lines use fixed-pitch fonts so columns line up; name and result are bold;
    // big and mini reuse the result and info fonts.
    f.header = MakeFont(l.header, true);
    f.name = MakeFont(l.name, false, true);
    f.result = MakeFont(l.result, false, true);
    f.splits = MakeFont(l.splits, true);
    f.info = MakeFont(l.info);
    f.big = f.result;
    f.mini = f.info;
    return f;
}

TicketFonts A5Fonts(const A5Settings& a5) {
    TicketFonts f;
    f.header = MakeFont("Arial", 14, false, true);
    f.name = f.header;
    f.result = f.header;
    f.big = MakeFont(a5.font, a5.size, true, true);
    f.splits = MakeFont("Courier New", 11, true);
    f.info = MakeFont("Arial", a5.miniTextSize);
    // The mini font is two points larger than the info font of the same setting.
    f.mini = MakeFont("Courier New", a5.miniTextSize + 2, true);
    return f;
}

TicketFonts A4Fonts() {
    TicketFonts f;
    f.name = MakeFont("Arial", 9, false, true);
    f.splits = MakeFont("Courier New", 8, true);
    f.header = f.name;
    f.result = f.name;
    f.info = f.splits;
    f.big = f.name;
    f.mini = f.splits;
    return f;
}

// Uses the horizontal resolution for both axes: 10 mm at 1200 dpi gives about 472 pixels.
double MmToPixels(const QPaintDevice& device, double mm) { return mm * device.logicalDpiX() / 25.4; }

double PaintTicketLines(QPainter& painter, const std::vector<TicketLine>& lines, const TicketFonts& fonts, QPointF origin,
                        const std::function<bool()>& newPage) {
    double y = origin.y();
    for (const TicketLine& line : lines) {
        // y returns to the top only when newPage reports success; otherwise the line is drawn
        // further down the same page.
        if (line.newPage && newPage && newPage()) y = origin.y();
        const QFont& font = fonts.For(line.font);
        painter.setFont(font);
        const QFontMetricsF m(font, painter.device());
        // drawText places the baseline, so the ascent is added to put the top of the text at y.
        painter.drawText(QPointF(origin.x(), y + m.ascent()), QString::fromStdString(line.text));
        y += Advance(font, painter.device());
    }
    return y;
}

double TicketLinesHeightMm(const std::vector<TicketLine>& lines, const TicketFonts& fonts) {
    // A 600 dpi probe matches the PDF resolution, so this height agrees with what is later painted
    // there; pixels go back to millimetres by 25.4 / 600.
    constexpr int kDpi = 600;
    QImage probe(1, 1, QImage::Format_Mono);
    probe.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254));
    probe.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254));
    double px = 0;
    for (const TicketLine& line : lines) px += Advance(fonts.For(line.font), &probe);
    return px * 25.4 / kDpi;
}

}  // namespace orv
