// Text forms of card times and the card-number plausibility rule.
#include "common/si_time_text.h"

#include <cmath>
#include <cstdio>

#include "common/text_trim.h"

namespace orv {

namespace {

// Pads to at least two digits; larger values print in full, so 125 hours stay "125".
std::string TwoDigits(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

// A part of a clock text: one or more decimal digits, nothing else.
int32_t Digits(std::string_view text, size_t pos, size_t len) {
    // A start past the end or an empty part throws; substr returns fewer than len characters when
    // the text ends early.
    if (pos >= text.size()) throw ClockTextError("clock text too short");
    const std::string_view part = text.substr(pos, len);
    if (part.empty()) throw ClockTextError("clock text too short");
    int32_t v = 0;
    for (char c : part) {
        if (c < '0' || c > '9') throw ClockTextError("'" + std::string(part) + "' is not a number");
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

std::string FormatClock(int tenths, double t) {
    if (t == kStarsTime) return "**:**:**";
    if (t == kDashesTime) return "--:--:--";
    // Negative values and values beyond the special range print as question marks.
    if (t < 0 || t >= 777773 || t > 777760) return "??:??:??";
    // Only one week is taken off and hours are not reduced to 24; e.g. 3725 with tenths 4 gives
    // "01:02:05.4".
    if (t > kOneWeek) t -= kOneWeek;
    const auto s = static_cast<int64_t>(t);
    std::string out = TwoDigits(s / 3600) + ":" + TwoDigits(s % 3600 / 60) + ":" + TwoDigits(s % 60);
    if (tenths >= 0) out += "." + std::to_string(tenths);
    return out;
}

std::string FormatMinSec(int32_t t) {
    if (t == kStarsTime) return "**:**";
    if (t == kDashesMinSecTime) return "--:--";
    if (t < 0 || t >= 777773) return "??:??";
    const int32_t minutes = t / 60;
    // Minute digits grow with the value: 307 gives "05:07", 7500 gives "125:00".
    const int width = minutes >= 1000 ? 4 : minutes < 100 ? 2 : 3;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d:%02d", width, minutes, t % 60);
    return buf;
}

ParsedClock ParseClock(std::string_view raw) {
    std::string text(TrimView(raw));
    ParsedClock r;
    if (text.empty() || text == "**:**:**" || text == "NA" || text == "??:??:??" || text == "--:--:--" ||
        text == "DNS") {
        r.seconds = kPlaceholderTime;
        return r;
    }
    int32_t h = 0, m = 0, s = 0;
    // HHH:MM:SS is recognised by length 9 and a colon at index 3; the separators of the other
    // forms are not checked.
    if (text.size() == 9 && text[3] == ':') {
        h = Digits(text, 0, 3);
        m = Digits(text, 4, 2);
        s = Digits(text, 7, 2);
    } else {
        // A one-digit hour gets a leading zero so the fixed positions 0, 3 and 6 apply: "9:05:30"
        // becomes "09:05:30", 32730 seconds.
        if (text.size() == 7 && text[1] == ':') text.insert(text.begin(), '0');
        h = Digits(text, 0, 2);
        m = Digits(text, 3, 2);
        s = Digits(text, 6, 2);
        // Only a 10-character text carries tenths, the single digit at index 9.
        if (text.size() == 10) r.tenths = Digits(text, 9, 1);
    }
    r.ok = true;
    r.seconds = h * 3600 + m * 60 + s;
    return r;
}

std::string FormatSignedMinSec(bool withSign, double t) {
    std::string sign;
    int64_t v = 0;
    if (withSign) {
        sign = t >= 0 ? "+" : "-";
        // Truncated toward zero after the sign is taken: -125.7 gives "-2:05".
        v = static_cast<int64_t>(std::fabs(t));
    } else {
        // Rounded instead of truncated: -125.7 gives -126 and so "-2:06".
        v = std::llround(t);
        // A negative value keeps its sign in front instead of on each part.
        if (v < 0) {
            sign = "-";
            v = -v;
        }
    }
    return sign + std::to_string(v / 60) + ":" + TwoDigits(v % 60);
}

// Kind 5 numbers must lie in 1..499999; kinds without a case accept any number.
bool IsValidCardNumber(int kind, int64_t number) {
    switch (kind) {
        case 5: return number >= 1 && number <= 499999;
        case 6:
        case 8:
        case 9:
        case 15:
        case 40: return number != 16777215;
        default: return true;
    }
}

}  // namespace orv
