// Clock texts of times of day, and "now" from the injected clock.
#include "common/clock_text.h"

#include <cstdio>

#include "common/lenient_int.h"

namespace orv {

namespace {
std::string Two(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Characters from..to (1-based, inclusive) of text; missing characters are left out.
std::string_view Chars(std::string_view text, size_t from, size_t to) {
    if (from < 1 || from > text.size() || to < from) return {};
    return text.substr(from - 1, to - from + 1);
}
}  // namespace

std::string TimeToClockStr(TimeValue value, int digits) {
    if (value < 0 || value > 699999999) return "-";
    const int v = TimePartOf(value);
    std::string out = Two(v / kHundredthsPerHour) + ":" + Two((v % kHundredthsPerHour) / kHundredthsPerMinute) +
                      ":" + Two((v % kHundredthsPerMinute) / kHundredthsPerSecond);
    // One digit keeps only the first of the two hundredths digits, so 47 hundredths prints ".4";
    // two or more prints ".47".
    if (digits > 0) out += "." + Two(v % kHundredthsPerSecond).substr(0, digits > 1 ? 2 : 1);
    return out;
}

int ClockStrToTime(std::string_view text, char separator) {
    const size_t colon = text.find(':');
    if (text.size() < 7 || colon == std::string_view::npos) return -1;
    const size_t p = colon + 1;  // 1-based position of the first ":"
    const int64_t hours = LenientInt(Chars(text, 1, p));
    // Minutes are the two characters after the first colon and seconds the two after the character
    // that follows them, so "9:05:07" reads as 9, 5, 7.
    const int64_t minutes = LenientInt(Chars(text, p + 1, p + 2));
    const int64_t seconds = LenientInt(Chars(text, p + 4, p + 5));
    int64_t fraction = 0;
    if (const size_t q = text.find(separator); q != std::string_view::npos) {
        fraction = LenientInt(text.substr(q + 1));
        // A one-digit fraction counts as tenths, so ".5" becomes 50 hundredths.
        if (fraction < 10) fraction *= 10;
    }
    // For example, "9:05:07.25" gives (32400 + 300 + 7) * 100 + 25 = 3270725.
    const int64_t result = (hours * 3600 + minutes * 60 + seconds) * 100 + fraction;
    // A text far outside any time of day cannot be a clock time.
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int>(result);
}

int DateTimeToTime(const LocalDateTime& dt) { return (dt.hour * 3600 + dt.minute * 60 + dt.second) * 100; }

std::string NowLogStamp(const Clock& clock) {
    const LocalDateTime t = clock.Now();
    // Dividing milliseconds by 10 gives hundredths: 347 ms prints as 34.
    return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) + ":" +
           std::to_string(t.millisecond / 10);
}

std::string NowLogStamp() { return NowLogStamp(SystemClock::Instance()); }

int NowAsTime(const Clock& clock, bool hundredths) {
    const LocalDateTime t = clock.Now();
    const int seconds = t.hour * 3600 + t.minute * 60 + t.second;
    // At 10:00:01.347 this gives 3600134 hundredths, or 36001 seconds.
    return hundredths ? seconds * 100 + t.millisecond / 10 : seconds;
}

int NowAsTime(bool hundredths) { return NowAsTime(SystemClock::Instance(), hundredths); }

}  // namespace orv
