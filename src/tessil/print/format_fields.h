// A checked printf: formats a fixed list of typed values with a format text that may come from a layout
// file. Only %d, %s and %f conversions (with flags "-", "0", a width and a precision) and "%%" are
// understood, and each conversion must meet a value of its own kind in order, so a layout file can never
// make the program read a value that is not there.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orv {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using FormatValue = std::variant<int, std::string, double>;

// Formats values with fmt. Throws FormatError when a conversion is unknown, when it does not match the kind
// of the value in its place, or when the number of conversions differs from the number of values.
std::string FormatFields(std::string_view fmt, const std::vector<FormatValue>& values);

// True when fmt would format values of the kinds of `sample` (same rule as FormatFields).
bool FormatFits(std::string_view fmt, const std::vector<FormatValue>& sample);

}  // namespace orv
