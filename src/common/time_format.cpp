// Result texts of TimeValues in the fourteen layouts and their reading back.
#include "common/time_format.h"

#include <cstdio>

#include "common/errors.h"
#include "common/lenient_int.h"
#include "common/status_text.h"

namespace orv {

namespace {

// Appends v in decimal, zero-padded to width; written by hand for the non-negative values of
// the time layouts (a list writes several per row), printf for the rest.
void AppendDigits(std::string& out, long long v, int width) {
    // Non-negative numbers are written backwards from the buffer's end; 32 bytes fit any long
    // long's 19 digits with padding up to width 20.
    char buf[32];
    if (v < 0 || width > 20) {
        std::snprintf(buf, sizeof buf, "%0*lld", width, v);
        out += buf;
        return;
    }
    char* end = buf + sizeof buf;
    char* p = end;
    // The do/while writes at least one digit, so 0 at width 0 gives "0"; a longer number is never
    // cut: 1234 at width 3 stays "1234".
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (end - p < width) *--p = '0';
    out.append(p, end);
}

std::string Digits(long long v, int width) {
    std::string out;
    AppendDigits(out, v, width);
    return out;
}

// Characters from..to (1-based, inclusive) of text; missing characters are left out.
std::string_view Chars(std::string_view text, size_t from, size_t to) {
    // Positions are 1-based and inclusive; substr stops at the text's end, so a short text gives
    // fewer digits, and a start of 0 or past the end gives none.
    if (from < 1 || from > text.size() || to < from) return {};
    return text.substr(from - 1, to - from + 1);
}

int Read(std::string_view text, size_t from, size_t to) { return LenientInt(Chars(text, from, to)); }

enum class Fraction { None, Tenths, Hundredths };

Fraction FractionOf(TtsTimeEditFormat format) {
    // Ordinals 0..11 run in threes of none, tenths and hundredths: mssk, ordinal 10, gives 10 % 3
    // = 1, tenths; hhhmmss and xhmmss have none.
    switch (static_cast<int>(format) < 12 ? static_cast<int>(format) % 3 : 0) {
    case 1: return Fraction::Tenths;
    case 2: return Fraction::Hundredths;
    default: return Fraction::None;
    }
}

}  // namespace

std::string FormatTimeMS(int value, TtsTimeEditFormat format) {
    if (value < 0) return "-";
    // Example: 4567890 gives h 12, m 41, s 18, f 90 and 761 total minutes.
    const int h = value / kHundredthsPerHour;
    const int m = (value % kHundredthsPerHour) / kHundredthsPerMinute;
    const int s = (value % kHundredthsPerMinute) / kHundredthsPerSecond;
    const int f = value % kHundredthsPerSecond;
    int total = h * 60 + m;
    // Total minutes wrap at 1000, so 1005 minutes show as 005, and mmmss reads that back as 5
    // minutes.
    if (total >= 1000) total %= 1000;

    using F = TtsTimeEditFormat;
    std::string out;
    auto hms = [&out](long long hours, int width, int minutes, int seconds) {
        AppendDigits(out, hours, width);
        out += ':';
        AppendDigits(out, minutes, 2);
        out += '.';
        AppendDigits(out, seconds, 2);
    };
    switch (format) {
    // hh and h keep only the last two or one hour digits: 4567890 gives "12:41.18" and "2:41.18".
    case F::hhmmss: case F::hhmmssk: case F::hhmmsskt: hms(h % 100, 2, m, s); break;
    case F::hmmss: case F::hmmssk: case F::hmmsskt: hms(h % 10, 1, m, s); break;
    case F::mmmss: case F::mmmssk: case F::mmmsskt:
    case F::mss: case F::mssk: case F::msskt:
        AppendDigits(out, total, 3);
        out += ':';
        AppendDigits(out, s, 2);
        if (format == F::mss || format == F::mssk || format == F::msskt)
            for (int i = 0; i < 2 && out[0] == '0'; ++i) out.erase(0, 1);
        break;
    case F::hhhmmss: hms(h, 3, m, s); break;
    case F::xhmmss: hms(h, 0, m, s); break;
    }
    switch (FractionOf(format)) {
    case Fraction::Tenths: out += ','; AppendDigits(out, f / 10, 1); break;
    case Fraction::Hundredths: out += ','; AppendDigits(out, f, 2); break;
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
        // Groups are read at fixed positions with no range check; the control's mask is what keeps
        // minutes and seconds below 60.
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
    // Example: hhmmsskt groups 12, 41, 18 and 90 give (43200 + 2460 + 18) * 100 + 90 = 4567890.
    return (hours * 3600 + minutes * 60 + seconds) * 100 + fraction;
}

std::string ResultToStr(TimeValue value, int code) {
    // A status value with digit 2 formats its time part and appends "*"; other digits give only
    // the status word, and a digit of 10 or more throws.
    if (value > kMaxPlainTime) {
        const int status = StatusOf(value);
        if (status >= kStatusCount)
            throw RangeError("result value " + std::to_string(value) + " has status digit " +
                             std::to_string(status) + ", outside the status table");
        // Example: 200012345 keeps 12345, which in hhmmss is "00:02.03*".
        if (status == kStatusOutOfCompetition) return ResultToStr(TimePartOf(value), code) + "*";
        return StatusText(status);
    }
    // The code is checked before the sign, so -1 gives "" with an unknown code and "-" with a
    // known one.
    const auto format = ReportCodeToFormat(code);
    if (!format) return {};
    return FormatTimeMS(value, *format);
}

std::string TimeToMinSecStr(TimeValue value) {
    // Minutes are not split into hours: 4567890 gives "761:18" and 6000 gives "01:00".
    if (value < 0 || value > 69999999) return {};
    return Digits(value / kHundredthsPerMinute, 2) + ":" +
           Digits((value % kHundredthsPerMinute) / kHundredthsPerSecond, 2);
}

}  // namespace orv
