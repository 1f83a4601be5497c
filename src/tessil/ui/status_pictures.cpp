// Status pictures: a card shape in the status colour with a short word.
#include "tessil/ui/status_pictures.h"

#include <QPainter>
#include <map>

#include "tessil/station/status_picture.h"

namespace orv {

namespace {

struct Look {
    QColor colour;
    const char* word;
};

Look LookOf(TReadStatus s) {
    switch (s) {
        case TReadStatus::NotActive: return {QColor(160, 160, 160), "OFF"};
        case TReadStatus::CardOut: return {QColor(90, 140, 210), "READY"};
        case TReadStatus::CardIn: return {QColor(240, 200, 40), "CARD"};
        case TReadStatus::CardOK: return {QColor(60, 180, 75), "READ"};
        case TReadStatus::ReadError: return {QColor(220, 50, 47), "ERROR"};
        case TReadStatus::DataOK: return {QColor(20, 120, 40), "OK"};
        case TReadStatus::BadData: return {QColor(230, 120, 20), "BAD"};
    }
    // A status value outside the listed cases gets a gray picture with "?".
    return {Qt::gray, "?"};
}

QPixmap Draw(TReadStatus s) {
    const Look look = LookOf(s);
    // The picture is a 72x48 transparent pixmap. It shows a rounded card inset 3 px, a lighter
    // chip square at the top left, and the word centred in the lower half.
    QPixmap pm(72, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look.colour.darker(150), 2));
    p.setBrush(look.colour);
    p.drawRoundedRect(QRectF(3, 3, 66, 42), 7, 7);
    p.setBrush(look.colour.lighter(140));
    p.drawRect(QRectF(10, 9, 12, 10));  // the chip
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    // Light colours get black text. Gray (160,160,160) has lightness 160, so its text is black.
    // DataOK (20,120,40) has lightness 70, so its text is white.
    p.setPen(look.colour.lightness() > 150 ? Qt::black : Qt::white);
    p.drawText(QRectF(3, 22, 66, 20), Qt::AlignCenter, look.word);
    p.end();
    pm.setDevicePixelRatio(1);
    return pm;
}

}  // namespace

QPixmap StatusPicture(TReadStatus status) {
    // Each status is drawn on its first request and then returned from this map.
    static std::map<TReadStatus, QPixmap> cache;
    auto it = cache.find(status);
    if (it == cache.end()) it = cache.emplace(status, Draw(status)).first;
    return it->second;
}

}  // namespace orv
