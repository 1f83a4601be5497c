// Result texts of TimeValues in the fourteen layouts and their reading back.
#include "common/time_format.h"

#include <cstdio>

#include "common/errors.h"
#include "common/lenient_int.h"
#include "common/status_text.h"

namespace orv {

namespace {

std::string Digits(long long v, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    return buf;
}

// Characters from..to (1-based, inclusive) of text; missing characters are left out.
std::string_view Chars(std::string_view text, size_t from, size_t to) {
    if (from < 1 || from > text.size() || to < from) return {};
    return text.substr(from - 1, to - from + 1);
}

int Read(std::string_view text, size_t from, size_t to) { return LenientInt(Chars(text, from, to)); }

enum class Fraction { None, Tenths, Hundredths };

Fraction FractionOf(TtsTimeEditFormat format) {
    switch (static_cast<int>(format) < 12 ? static_cast<int>(format) % 3 : 0) {
    case 1: return Fraction::Tenths;
    case 2: return Fraction::Hundredths;
    default: return Fraction::None;
    }
}

}  // namespace

std::string FormatTimeMS(int value, TtsTimeEditFormat format) {
    if (value < 0) return "-";
    const int h = value / kHundredthsPerHour;
    const int m = (value % kHundredthsPerHour) / kHundredthsPerMinute;
    const int s = (value % kHundredthsPerMinute) / kHundredthsPerSecond;
    const int f = value % kHundredthsPerSecond;
    int total = h * 60 + m;
    if (total >= 1000) total %= 1000;

    using F = TtsTimeEditFormat;
    std::string out;
    switch (format) {
    case F::hhmmss: case F::hhmmssk: case F::hhmmsskt:
        out = Digits(h % 100, 2) + ":" + Digits(m, 2) + "." + Digits(s, 2);
        break;
    case F::hmmss: case F::hmmssk: case F::hmmsskt:
        out = Digits(h % 10, 1) + ":" + Digits(m, 2) + "." + Digits(s, 2);
        break;
    case F::mmmss: case F::mmmssk: case F::mmmsskt:
        out = Digits(total, 3) + ":" + Digits(s, 2);
        break;
    case F::mss: case F::mssk: case F::msskt:
        out = Digits(total, 3) + ":" + Digits(s, 2);
        for (int i = 0; i < 2 && out[0] == '0'; ++i) out.erase(0, 1);
        break;
    case F::hhhmmss:
        out = Digits(h, 3) + ":" + Digits(m, 2) + "." + Digits(s, 2);
        break;
    case F::xhmmss:
        out = std::to_string(h) + ":" + Digits(m, 2) + "." + Digits(s, 2);
        break;
    }
    switch (FractionOf(format)) {
    case Fraction::Tenths: out += "," + Digits(f / 10, 1); break;
    case Fraction::Hundredths: out += "," + Digits(f, 2); break;
    case Fraction::None: break;
    }
    return out;
}

int StrToTimeMS(std::string_view text, TtsTimeEditFormat format) {
    using F = TtsTimeEditFormat;
    int hours = 0, minutes = 0, seconds = 0;
    size_t fractionAt = 0;  // 1-based position of the fraction digits
    switch (format) {
    case F::hhmmss: case F::hhmmssk: case F::hhmmsskt:
        hours = Read(text, 1, 2), minutes = Read(text, 4, 5), seconds = Read(text, 7, 8);
        fractionAt = 10;
        break;
    case F::hmmss: case F::hmmssk: case F::hmmsskt:
        hours = Read(text, 1, 1), minutes = Read(text, 3, 4), seconds = Read(text, 6, 7);
        fractionAt = 9;
        break;
    case F::mmmss: case F::mmmssk: case F::mmmsskt:
        minutes = Read(text, 1, 3), seconds = Read(text, 5, 6);
        fractionAt = 8;
        break;
    case F::hhhmmss:
        hours = Read(text, 1, 3), minutes = Read(text, 5, 6), seconds = Read(text, 8, 9);
        break;
    case F::mss: case F::mssk: case F::msskt: case F::xhmmss:
        return 0;
    }
    int fraction = 0;
    switch (FractionOf(format)) {
    case Fraction::Tenths: fraction = Read(text, fractionAt, fractionAt) * 10; break;
    case Fraction::Hundredths: fraction = Read(text, fractionAt, fractionAt + 1); break;
    case Fraction::None: break;
    }
    return (hours * 3600 + minutes * 60 + seconds) * 100 + fraction;
}

std::string ResultToStr(TimeValue value, int code) {
    if (value > kMaxPlainTime) {
        const int status = StatusOf(value);
        if (status >= kStatusCount)
            throw RangeError("result value " + std::to_string(value) + " has status digit " +
                             std::to_string(status) + ", outside the status table");
        if (status == kStatusOutOfCompetition) return ResultToStr(TimePartOf(value), code) + "*";
        return StatusText(status);
    }
    const auto format = ReportCodeToFormat(code);
    if (!format) return {};
    return FormatTimeMS(value, *format);
}

std::string TimeToMinSecStr(TimeValue value) {
    if (value < 0 || value > 69999999) return {};
    return Digits(value / kHundredthsPerMinute, 2) + ":" +
           Digits((value % kHundredthsPerMinute) / kHundredthsPerSecond, 2);
}

}  // namespace orv
