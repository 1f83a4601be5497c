// Cutting the blanks off both ends of a text.
#include "common/text_trim.h"

namespace orv {

std::string_view TrimView(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

}  // namespace orv
