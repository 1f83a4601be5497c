// The data module's helper operations: result editing, zero and maximum time, the event
// header, course and class lookups used by the lists, and the runner count.
#include <algorithm>
#include <cstdlib>

#include "common/html_escape.h"
#include "common/result_arith.h"
#include "common/text_pad.h"
#include "common/time_value.h"
#include "orvalis/db/row_values.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/tdm_data.h"

namespace orv {

namespace {

std::string DateText(const std::optional<Date>& d) { return d ? FormatDate(*d) : std::string(); }

}  // namespace

bool TdmData::SetResultTime(ResultRow& r, int value, int kind, bool fromTimeOfDay) {
    // Start and finish given as time of day are made relative to the race's zero time in
    // hundredths; a penalty (kind 2) is never shifted. For example, a zero time of 36000 s is
    // 3600000, so 3612345 becomes 12345.
    if (fromTimeOfDay && kind != 2) value -= ZeroTime(0, true);
    if (kind == 0) {
        r.starttime = value;
    } else if (kind == 1) {
        r.finishtime = value;
        // Setting a finish turns a "no result" status into OK before the result is recomputed.
        if (r.status == kStatusNoResult) r.status = kStatusOk;
    } else {
        r.penalty = value;
    }
    // A finish of -1 means none yet and is allowed before the start; otherwise an earlier finish
    // stops here, leaving the set column changed and the totals untouched.
    if (r.finishtime < r.starttime && r.finishtime != -1) return false;
    int status = r.status;
    int time = 0;
    // ComputeResult returns the total and writes the status and running time through its reference
    // arguments, with the current race's maximum time.
    const TimeValue total = ComputeResult(static_cast<int>(r.starttime), static_cast<int>(r.finishtime), r.penalty,
                                          status, MaxTime(0), time);
    r.totaltime = total;
    r.status = status;
    r.time = time;
    return true;
}

bool TdmData::SetResultStatus(ResultRow& r, int status) {
    const int old = r.status;
    r.status = status;
    // totaltime holds the time part below kStatusUnit plus the status times kStatusUnit; the time
    // part is kept and the status part replaced. An unset total of -1 leaves -1 as remainder,
    // treated as 0.
    int64_t t = r.totaltime % kStatusUnit;
    if (t == -1) t = 0;
    // Going back from "did not start" to "no result" restores the unset total -1.
    if (old == kStatusDidNotStart && status == kStatusNoResult)
        r.totaltime = -1;
    else
        r.totaltime = t + int64_t{status} * kStatusUnit;
    return true;
}

bool TdmData::SetResultPoints(ResultRow& r, int points) {
    r.points = points;
    return true;
}

int TdmData::ZeroTime(int race, bool hundredths) {
    auto e = ReadEvent(race);
    if (!e || !e->etime) return 0;
    // etime is in seconds; for hundredths it is multiplied by 100, so 36000 becomes 3600000.
    return hundredths ? *e->etime * 100 : *e->etime;
}

int TdmData::MaxTime(int race) {
    auto e = ReadEvent(race);
    if (!e || !e->maxtime) return 0;
    return *e->maxtime;
}

namespace {

// The course setter in brackets after the place; nothing without one.
std::string SetterText(const EventRow& e) {
    return e.coursemaster.empty() ? std::string() : " (" + HtmlEscape(e.coursemaster) + ")";
}

}  // namespace

std::string TdmData::EventHeaderHtml(int race) {
    // A positive race gives one header, empty when the race row is missing; 0 or less lists every
    // race, each line prefixed with its number, such as "2. ".
    if (race > 0) {
        auto e = ReadEvent(race);
        if (!e) return {};
        return "<b>" + HtmlEscape(e->name) + "</b><br />" + DateText(e->edate) + " " + HtmlEscape(e->place) +
               SetterText(*e);
    }
    std::string out;
    for (const EventRow& e : ReadEvents())
        out += std::to_string(e.eday) + ". " + DateText(e.edate) + " <b>" + HtmlEscape(e.name) + "</b> <br />" +
               HtmlEscape(e.place) + SetterText(e) + "<br />";
    return out;
}

std::string TdmData::CourseName(int coursenr) {
    auto c = FindCourse(coursenr);
    return c ? c->name : std::string();
}

std::pair<std::string, std::string> TdmData::CourseHeader(int coursenr, int width, bool html) {
    std::string controls, names;
    auto c = FindCourse(coursenr);
    if (!c) return {controls, names};
    // A leg with a length of 1 or more adds "\" and the metres, such as "\300m"; legs without a
    // length add nothing.
    auto legText = [&](int i) { return c->l[i] >= 1 ? "\\" + std::to_string(c->l[i]) + "m" : std::string(); };
    // The control count is clamped to 0..kMaxControls so the loop stays in range for any stored
    // value.
    const int kp = std::clamp(c->kp, 0, kMaxControls);
    for (int i = 1; i <= kp; ++i) {
        // Codes are shown without sign: control 2 with code -45 and leg 300 gives "2.45\300m ".
        const std::string text = std::to_string(i) + "." + std::to_string(std::abs(c->c[i])) + legText(i) + " ";
        if (html) {
            if (settings_.controlNames)
                controls += "<td align=right valign=top>" + text + "<br />" + HtmlEscape(c->n[i]) + "</td>";
            else
                controls += "<td align=right>" + text + "</td>";
        } else {
            controls += PadText(text, width, true) + " ";
        }
        names += PadText(c->n[i], width, true) + " ";
    }
    // The finish leg is the entry after the last control, index kp + 1.
    const std::string finishLeg = legText(kp + 1);
    names += PadText(" ", width, false) + " ";
    if (html)
        controls += "<td align=right> F." + finishLeg + "</td>";
    else
        controls += PadText(" F." + finishLeg, width, false) + " ";
    return {controls, names};
}

CourseLegInfo TdmData::CourseLeg(int coursenr, int i) {
    auto c = FindCourse(coursenr);
    // Valid legs are 1..kMaxControls + 1; the last is the finish leg, which has no control code
    // and reports code 0.
    if (!c || i < 1 || i > kMaxControls + 1) return {};
    return {true, c->l[i], i <= kMaxControls ? std::abs(c->c[i]) : 0};
}

int TdmData::CourseControlCount(int coursenr) {
    auto c = FindCourse(coursenr);
    return c ? c->kp : 0;
}

std::string TdmData::CourseInfo(int coursenr, bool withStart) {
    auto c = FindCourse(coursenr);
    if (!c) return {};
    std::string out;
    // Only positive values are shown: 4500 m, 12 controls and no climb give "4500m 12KP ".
    if (c->km > 0) out += std::to_string(c->km) + "m ";
    if (c->kp > 0) out += std::to_string(c->kp) + "KP ";
    if (c->climb > 0) out += settings_.transClimb + " " + std::to_string(c->climb) + "m ";
    // The start part is shown only when asked for and the course has a start number.
    if (c->startnr > 0 && withStart) {
        out += " {Start nr:" + std::to_string(c->startnr) + " ";
        if (!c->to_start_m.empty()) out += settings_.transToStart + c->to_start_m + "m";
        out += "}";
    }
    if (!c->courseDescript.empty()) out += "  " + c->courseDescript;
    return out;
}

int TdmData::ClassCourse(std::string_view shortname, int race) {
    Statement& s = writer_.Cached(
        "SELECT d.\"course_id\" FROM \"Class\" c JOIN \"ClassDay\" d ON d.\"class_id\"=c.\"id\" "
        "WHERE c.\"shortname\"=?1 AND d.\"eday\"=?2 ORDER BY c.\"id\", d.\"id\" LIMIT 1");
    s.Bind(1, shortname).Bind(2, race);
    // The course of the lowest-id class with this shortname on that race; 0 when there is no such
    // class or class day.
    const int course = s.Step() ? s.Int(0) : 0;
    s.Reset();
    return course;
}

bool TdmData::SetClassCourse(std::string_view shortname, int coursenr) {
    auto c = FindClass(shortname);
    if (!c) return false;
    // Only the current race's class day is changed.
    auto d = FindClassDay(c->id, currentRace_);
    if (!d) return false;
    ClassDayRow after = *d;
    after.course_id = coursenr;
    // The change goes through UpdateClassDay, so it has its own transaction and the
    // changed-by-another-user check.
    UpdateClassDay(*d, after);
    return true;
}

int TdmData::RunnerCount() {
    Statement& s = writer_.Cached("SELECT COUNT(*) FROM \"Runner\"");
    const int n = s.Step() ? s.Int(0) : 0;
    s.Reset();
    return n;
}

}  // namespace orv
