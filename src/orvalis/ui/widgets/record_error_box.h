// Shows the operator message the data module's error rules choose for a failed delete,
// edit or save, and returns the action the operator's answer leads to.
#pragma once
#include <exception>

#include "orvalis/db/record_error.h"

class QWidget;

namespace orv {

RecordAction ShowRecordError(QWidget* parent, RecordOperation op, const std::exception& error);

}  // namespace orv
