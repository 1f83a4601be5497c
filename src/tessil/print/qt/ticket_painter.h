// Painting ticket lines on any Qt paint device (printer, PDF writer, image): fonts of the layout, lines
// advancing by the text height plus one tenth, margins in millimetres turned into device pixels by the
// device's resolution.
#pragma once
#include <QFont>
#include <QPainter>
#include <functional>
#include <vector>

#include "tessil/print/layout_file.h"
#include "tessil/print/ticket_content.h"

namespace orv {

struct TicketFonts {
    QFont header, name, result, splits, info, big, mini;
    const QFont& For(TicketFont f) const;
};

TicketFonts DriverFonts(const DriverLayout& layout);
TicketFonts A5Fonts(const A5Settings& a5);
TicketFonts A4Fonts();

// Device pixels of a length in millimetres on a paint device.
double MmToPixels(const QPaintDevice& device, double mm);

// Paints the lines from the top-left point (device pixels) downwards. A line that starts a new page calls
// newPage (which returns false when the device cannot) and continues at the top again. Returns the y below
// the last line.
double PaintTicketLines(QPainter& painter, const std::vector<TicketLine>& lines, const TicketFonts& fonts, QPointF origin,
                        const std::function<bool()>& newPage = {});

// The height of the lines in millimetres.
double TicketLinesHeightMm(const std::vector<TicketLine>& lines, const TicketFonts& fonts);

}  // namespace orv
