// Text forms of row fields in the grids: times of day and durations "HH:MM:SS", dates
// "YYYY-MM-DD", money "12.50". Parsers return false for text that is not such a value; an
// empty text is an empty (null) value where the field allows one.
#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

#include "orvalis/db/db_date.h"

namespace orv {

QVariant TimeCell(const std::optional<int>& seconds);
bool ParseTimeCell(const QVariant& v, std::optional<int>& out);
QVariant DateCell(const std::optional<Date>& d);
bool ParseDateCell(const QVariant& v, std::optional<Date>& out);
QVariant MoneyCell(int64_t hundredths);
bool ParseMoneyCell(const QVariant& v, int64_t& out);
bool ParseIntCell(const QVariant& v, int& out);

}  // namespace orv
