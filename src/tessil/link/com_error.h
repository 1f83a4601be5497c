// The error raised by the serial port layer: a failed open or a bad terminator text.
#pragma once
#include <stdexcept>
#include <string>

namespace orv {

class ComError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace orv
