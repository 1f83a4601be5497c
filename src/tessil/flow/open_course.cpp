// Open-course result line.
#include "tessil/flow/open_course.h"

#include "common/printf_text.h"
#include "common/si_records.h"
#include "common/si_time_text.h"
#include "common/utf8.h"
#include "tessil/card/day_time.h"

namespace orv {

OpenCourseResult MakeOpenCourseResult(const TResultRecord& r, int32_t zero) {
    const int32_t s = ToDayTime(zero, r.StartTime, r.CardKind);
    const int32_t f = ToDayTime(zero, r.FinishTime, r.CardKind);
    // A time that is negative or 777760 and above in either place gives no running time. For
    // example, s = 36000 and f = 39600 gives f - s = 3600, which is then formatted.
    const bool noTime = s >= 777760 || f >= 777760 || s < 0 || f < 0;
    // Utf8Left cuts the formatted running time to at most 10 characters.
    const std::string running = Utf8Left(FormatClock(-1, noTime ? NoTime : f - s), 10);
    OpenCourseResult out;
    out.line = "0;" + std::to_string(r.CardNumber) + ";Open;Course;-;OC;" + running + ";?;0;" + FormatClock(-1, s) + ";";
    for (const RecordPunch& p : r.Punches)
        out.line += std::to_string(p.Code) + ";" + p.Mark + ";" + FormatClock(-1, ToDayTime(zero, p.Time, r.CardKind)) + ";";
    out.line += FormatClock(-1, f) + ";";
    out.logLine = PrintfText("%7d %5s %10s %s", r.CardNumber, "-----", running.c_str(), "Avatud rada");
    // The ticket copies r with start and finish moved onto the event day, while its punch times
    // stay as they were on the card.
    out.ticket = r;
    out.ticket.Name = "OpenCourse";
    out.ticket.StartTime = s;
    out.ticket.FinishTime = f;
    return out;
}

}  // namespace orv
