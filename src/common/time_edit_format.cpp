// The control's layout tables and the report-code mapping.
#include "common/time_edit_format.h"

#include <array>

namespace orv {

namespace {
// Indexed by ordinal. The maximum lengths are the control's as they stand: for mmmssk,
// mmmsskt, mssk and msskt they are one shorter than the empty text.
constexpr std::array<TimeEditLayout, kTimeEditFormatCount> kLayouts = {{
    {"00:00.00", "99:59.59", 8},
    {"00:00.00,0", "99:59.59,9", 10},
    {"00:00.00,00", "99:59.59,99", 11},
    {"0:00.00", "9:59.59", 7},
    {"0:00.00,0", "9:59.59,9", 9},
    {"0:00.00,00", "9:59.59,99", 10},
    {"000.00", "999.59", 6},
    {"000.00,0", "999.59,9", 7},
    {"000.00,00", "999.59,99", 8},
    {"000.00", "999.59", 6},
    {"000.00,0", "999.59,9", 7},
    {"000.00,00", "999.59,99", 8},
    {"000:00:00", "999:59.59", 9},
    {"000:00:00", "009:59.59", 9},
}};
}  // namespace

const TimeEditLayout& TimeEditLayoutOf(TtsTimeEditFormat format) {
    const auto i = static_cast<size_t>(format);
    return kLayouts[i < kLayouts.size() ? i : 0];
}

std::optional<TtsTimeEditFormat> TimeEditFormatFromOrdinal(int ordinal) {
    if (ordinal < 0 || ordinal >= kTimeEditFormatCount) return std::nullopt;
    return static_cast<TtsTimeEditFormat>(ordinal);
}

std::optional<TtsTimeEditFormat> ReportCodeToFormat(int code) {
    using F = TtsTimeEditFormat;
    switch (code) {
    case kReportHhmmss: return F::hhmmss;
    case kReportHhmmssk: return F::hhmmssk;
    case kReportHhmmsskt: return F::hhmmsskt;
    case kReportMmmss: return F::mmmss;
    case kReportMmmssk: return F::mmmssk;
    case kReportMmmsskt: return F::mmmsskt;
    case kReportMss: return F::mss;
    case kReportMssk: return F::mssk;
    case kReportMsskt: return F::msskt;
    case kReportHhhmmss: return F::hhhmmss;
    case kReportXhmmss: return F::xhmmss;
    default: return std::nullopt;
    }
}

}  // namespace orv
