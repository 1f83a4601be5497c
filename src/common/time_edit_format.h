// The fourteen time layouts of the time entry control and of FormatTimeMS, with the
// control's tables (empty text, digit limit mask, maximum length), and the report format
// codes that choose a layout for a TimeValue in lists and tickets.
#pragma once
#include <optional>
#include <string_view>

namespace orv {

// In the names, k is a tenths digit and kt two hundredths digits.
enum class TtsTimeEditFormat {
    hhmmss, hhmmssk, hhmmsskt,
    hmmss, hmmssk, hmmsskt,
    mmmss, mmmssk, mmmsskt,
    mss, mssk, msskt,
    hhhmmss, xhmmss,
};
inline constexpr int kTimeEditFormatCount = 14;

struct TimeEditLayout {
    std::string_view emptyText;  // what the control shows when cleared
    std::string_view mask;       // highest digit allowed at each position; other chars are separators
    int maxLength;               // caret positions at or beyond this end the entry
};

// The control's table entry of a layout.
const TimeEditLayout& TimeEditLayoutOf(TtsTimeEditFormat format);

// The layout with ordinal 0..13, or nothing.
std::optional<TtsTimeEditFormat> TimeEditFormatFromOrdinal(int ordinal);

// Report format codes: the units digit of codes below 30 is the number of fraction digits.
inline constexpr int kReportHhmmss = 0;
inline constexpr int kReportHhmmssk = 1;
inline constexpr int kReportHhmmsskt = 2;
inline constexpr int kReportMmmss = 10;
inline constexpr int kReportMmmssk = 11;
inline constexpr int kReportMmmsskt = 12;
inline constexpr int kReportMss = 20;
inline constexpr int kReportMssk = 21;
inline constexpr int kReportMsskt = 22;
inline constexpr int kReportHhhmmss = 30;
inline constexpr int kReportXhmmss = 31;

// The layout a report format code selects, or nothing for an unknown code.
std::optional<TtsTimeEditFormat> ReportCodeToFormat(int code);

}  // namespace orv
