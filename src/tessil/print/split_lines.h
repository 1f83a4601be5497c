// The split lines of a ticket: one line per control entry with split time, leg time and speed, the finish
// line and, for a complete course, the overall speed. Shared by every ticket layout; the layouts differ
// only in their format texts.
#pragma once
#include <string>
#include <vector>

#include "tessil/print/format_fields.h"
#include "tessil/print/ticket_input.h"

namespace orv {

// The text of a layout's split lines. Conversions and the values they meet:
//   split:        number (d), mark (s), code (d), split time (s), leg time (s), speed (s)
//   unreadable:   number (d), mark (s), code (d), "KP->[R]" (s), speed (s)   (a control whose time is unknown)
//   finish:       time (s), leg time (s), speed (s)
//   overallKmh:   km/h (f), unit (s);  overallMinKm: min/km (s), unit (s)
struct SplitFormats {
    std::string split = "%2d%s(%3d) %8s%6s %s ";
    std::string unreadable = "%2d%s(%3d) %s %s ";
    std::string finish = " F.      %8s%6s %s";
    std::string overallKmh = "%5.2f%s  ";
    std::string overallMinKm = "%5s%s";
    std::string kmhText = "km/h";
    std::string minkmText = "min/km";
    bool withSpeed = true;  // false: the layout prints no speed, whatever the option
};

struct SplitLines {
    std::vector<std::string> controls;  // one per control entry
    std::string finish;                 // empty when the record has no finish time
    std::string overall;                // empty unless the course is complete and a speed option is on
};

// Throws FormatError when a format text does not fit its values (layouts check theirs when read).
SplitLines BuildSplitLines(const TicketInput& in, const SplitFormats& f);

}  // namespace orv
