// Line printing for the course table and the draw list.
#include "orvalis/ui/widgets/print_lines.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace orv {

void PrintLinesTo(QPrinter& printer, const QStringList& lines) {
    QPainter painter(&printer);
    QFont font("Courier New", 12);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const int step = static_cast<int>(metrics.boundingRect('I').height() * 1.2) + 1;
    const int pageHeight = painter.viewport().height();
    int y = 20;
    for (const QString& line : lines) {
        // The page check runs before each line, so a line that would not fit starts a new page at
        // y 20. Adding the ascent turns the line's top y into the baseline that drawText expects.
        if (y + step >= pageHeight - 10) {
            printer.newPage();
            y = 20;
        }
        painter.drawText(30, y + metrics.ascent(), line);
        y += step;
    }
}

bool PrintLines(QWidget* parent, const QString& title, const QStringList& lines, QPageLayout::Orientation orientation) {
    QPrinter printer;
    printer.setDocName(title);
    printer.setPageOrientation(orientation);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    PrintLinesTo(printer, lines);
    return true;
}

}  // namespace orv
