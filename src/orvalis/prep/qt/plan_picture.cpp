// Replaying the chart's drawing steps with QPainter.
#include "orvalis/prep/qt/plan_picture.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <stdexcept>

#include "orvalis/prep/gif_writer.h"

namespace orv {

namespace {

// Splits 0xRRGGBB into the red, green and blue of a QColor.
QColor ToColor(uint32_t c) { return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)); }

}  // namespace

void PaintPlanChart(QPainter& painter, const PlanChart& chart) {
    // The chart holds no background step, so the white background is filled first.
    painter.fillRect(0, 0, chart.width, chart.height, Qt::white);
    // With antialiasing off, lines are drawn in their exact colours, with no blended pixels at the
    // edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const ChartLine& l : chart.lines) {
        QPen pen(ToColor(l.color));
        pen.setWidth(l.width);
        // Flat caps end a line at its end points, so the 3-pixel ticks keep their 17..24 vertical
        // extent.
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(l.x1, l.y1, l.x2, l.y2);
    }
    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    painter.setFont(font);
    for (const ChartText& t : chart.texts) {
        painter.setPen(ToColor(t.color));
        // Each label is laid out in a 128×12 box that starts 2 pixels above its y.
        painter.drawText(QRect(t.x, t.y - 2, 128, 12), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(t.text));
    }
}

QImage RenderPlanChart(const PlanChart& chart) {
    // The image is at least 1×1, so an empty chart still gives a valid image.
    QImage image(std::max(chart.width, 1), std::max(chart.height, 1), QImage::Format_RGB32);
    QPainter painter(&image);
    PaintPlanChart(painter, chart);
    painter.end();
    return image;
}

void SavePlanPictures(const PlanChart& chart, const QString& gifPath) {
    const QImage image = RenderPlanChart(chart);
    RgbImage rgb;
    rgb.width = image.width();
    rgb.height = image.height();
    rgb.pixels.reserve(static_cast<size_t>(rgb.width) * static_cast<size_t>(rgb.height));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Masks off the alpha byte of each QRgb, leaving 0xRRGGBB.
        for (int x = 0; x < image.width(); ++x) rgb.pixels.push_back(line[x] & 0xFFFFFF);
    }
    // The GIF is written first; if it throws, no PNG is written.
    WriteGif(gifPath.toStdString(), rgb);
    QString png = gifPath;
    // "plan.gif" gives "plan.png". A name without ".gif" gets ".png" added, so "plan" gives
    // "plan.png".
    if (png.endsWith(".gif", Qt::CaseInsensitive)) png.chop(4);
    png += ".png";
    if (!image.save(png, "PNG")) throw std::runtime_error("cannot write " + png.toStdString());
}

}  // namespace orv
