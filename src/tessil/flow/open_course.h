// Open-course results: a runner on the open course whose card carries a start time is not sent to the data
// server; Tessil writes a local result line in the Zarn format and prints the ticket itself.
#pragma once
#include <string>

#include "tessil/flow/result_record.h"

namespace orv {

struct OpenCourseResult {
    std::string line;       // the result file line, without line end
    std::string logLine;    // "%7d %5s %10s %s"
    TResultRecord ticket;   // the record to print: name "OpenCourse", start and finish on the event day
};

// The result of a readout r (card times as decoded) with the event's zero time (seconds).
OpenCourseResult MakeOpenCourseResult(const TResultRecord& r, int32_t zero);

}  // namespace orv
