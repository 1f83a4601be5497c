// Place texts in the list styles.
#include "common/place_text.h"

#include "common/text_pad.h"
#include "common/time_value.h"

namespace orv {

namespace {
// Fills the place number to a width but never cuts it: a place of 100 or more in a
// two-wide style must still read as its full number.
std::string Fit(const std::string& n, int width, bool rightAlign) {
    return n.size() >= static_cast<size_t>(width) ? n : PadText(n, width, rightAlign);
}
}  // namespace

std::string PlaceToStr(int place, int status, int style) {
    if (place < 0 || place == kNoPlace) return {};
    if (status == kStatusNoResult) return "-";
    const std::string n = std::to_string(place);
    switch (style) {
    case 0: return n;
    case 1: return n + ".";
    case 2: return "(" + n + ")";
    case 3: return "[" + n + "]";
    case 4: return Fit(n, 3, false);
    case 5: return Fit(n, 3, false) + ".";
    case 6: return "(" + Fit(n, 3, true) + ")";
    case 7: return "[" + Fit(n, 3, true) + "]";
    case 8: return "(" + Fit(n, 2, true) + ")";
    case 9: return "[" + Fit(n, 2, true) + "]";
    case 10: return "{" + Fit(n, 3, true) + "}";
    default: return n;
    }
}

}  // namespace orv
