// TimeValues as result texts: the fourteen layouts (FormatTimeMS) and their reading back
// (StrToTimeMS), the report texts with status words (ResultToStr) and the speaker's
// minutes:seconds text (TimeToMinSecStr).
#pragma once
#include <string>
#include <string_view>

#include "common/time_edit_format.h"
#include "common/time_value.h"

namespace orv {

// A value in one of the layouts; a negative value gives "-".
std::string FormatTimeMS(int value, TtsTimeEditFormat format);

// Reads the digit groups of a layout at their fixed positions back into 1/100 s.
// Layouts mss, mssk, msskt and xhmmss are not read back and give 0.
int StrToTimeMS(std::string_view text, TtsTimeEditFormat format);

// A result text: status words from StatusTextTable, "*" after out-of-competition times,
// the layout chosen by the report format code (unknown code: empty text).
// Throws RangeError for a status digit above 9.
std::string ResultToStr(TimeValue value, int code);

// Total minutes (at least two digits) ":" seconds; empty for value < 0 or > 69999999.
std::string TimeToMinSecStr(TimeValue value);

}  // namespace orv
