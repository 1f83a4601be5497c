// Grid cell text conversions.
#include "orvalis/ui/widgets/cell_text.h"

namespace orv {

// An empty optional gives an empty text, which ParseTimeCell turns back into an empty value.
QVariant TimeCell(const std::optional<int>& seconds) {
    return seconds ? QString::fromStdString(FormatTimeOfDay(*seconds)) : QString();
}

// On false, out is left unchanged, so the caller keeps the old value.
bool ParseTimeCell(const QVariant& v, std::optional<int>& out) {
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) {
        out.reset();
        return true;
    }
    const auto s = ParseTimeOfDay(t.toStdString());
    if (!s) return false;
    out = *s;
    return true;
}

QVariant DateCell(const std::optional<Date>& d) { return d ? QString::fromStdString(FormatDate(*d)) : QString(); }

bool ParseDateCell(const QVariant& v, std::optional<Date>& out) {
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) {
        out.reset();
        return true;
    }
    const auto d = ParseDate(t.toStdString());
    if (!d) return false;
    out = *d;
    return true;
}

// The sign is written apart from the absolute value. For example, -5 gives "-0.05" and 1250 gives
// "12.50".
QVariant MoneyCell(int64_t hundredths) {
    const int64_t a = hundredths < 0 ? -hundredths : hundredths;
    return QString("%1%2.%3").arg(hundredths < 0 ? "-" : "").arg(a / 100).arg(a % 100, 2, 10, QChar('0'));
}

// A comma is accepted as the decimal sign, and empty text means 0. Values beyond ±1e12 are
// refused. Rounding is half away from zero: "0.125" gives 12.5 + 0.5, which is 13.
bool ParseMoneyCell(const QVariant& v, int64_t& out) {
    QString t = v.toString().trimmed();
    t.replace(',', '.');
    if (t.isEmpty()) {
        out = 0;
        return true;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || d > 1e12 || d < -1e12) return false;
    out = static_cast<int64_t>(d * 100.0 + (d < 0 ? -0.5 : 0.5));
    return true;
}

// Surrounding spaces are ignored; on failure out is unchanged.
bool ParseIntCell(const QVariant& v, int& out) {
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (!ok) return false;
    out = n;
    return true;
}

}  // namespace orv
