// The wait cursor for the lifetime of an operation: set when made, restored when it goes,
// also when the operation throws.
#pragma once
#include <QApplication>

namespace orv {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace orv
