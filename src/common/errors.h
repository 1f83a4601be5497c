// Typed errors of the shared foundations: a value that cannot be converted (a date that does
// not exist) and a value outside the range a routine can handle (a status digit past the
// status table, an arithmetic overflow). Callers catch them at the window or protocol edge.
#pragma once
#include <stdexcept>

namespace orv {

// A text or number that does not denote a valid value (e.g. month 13 in a date).
class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value outside the range a routine accepts, or a result that would overflow.
class RangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orv
