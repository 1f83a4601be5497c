// IOF XML 3.0 result list, following the published 3.0 schema.
#include <cstdio>

#include "common/time_value.h"
#include "orvalis/export/iof_builder.h"
#include "orvalis/export/iof_texts.h"

namespace orv {
namespace {

constexpr const char* kNamespace = "http://www.orienteering.org/datastandard/3.0";

// Only "M" and "F" pass; anything else gives an empty view, and the caller then leaves out the sex
// attribute.
std::string_view SexOf(const std::string& s) {
    if (s == "M") return "M";
    if (s == "F") return "F";
    return "";
}

class V3Builder {
public:
    V3Builder(XmlWriter& xml, ExportData& data, const IofExportOptions& o, IofScope scope)
        : xml_(xml), data_(data), o_(o), scope_(scope) {}
    void Build();

private:
    // Nothing is written for a race without a date; Time is added only when the race has one.
    void DateAndTime(const char* name, const EventRow& e) {
        if (!e.edate) return;
        xml_.Start(name);
        xml_.Element("Date", FormatDate(*e.edate));
        if (e.etime) xml_.Element("Time", FormatTimeOfDay(*e.etime));
        xml_.End();
    }
    void Id(const std::string& type, std::string_view value) {
        xml_.Start("Id");
        xml_.Attribute("type", type);
        xml_.Text(value);
        xml_.End();
    }
    void Event();
    void ClassResult(const ClassRow& cls);
    void PersonResult(const tResult& rec, int totalPlace, const RunnerRow& r);
    void RaceResult(const tResult& rec, int totalPlace, const RunnerRow& r, const ExportResultRow* row, int day);
    void SplitTimes(const ExportResultRow& row, int base);

    XmlWriter& xml_;
    ExportData& data_;
    const IofExportOptions& o_;
    const IofScope scope_;
};

// Writes the event, then one ClassResult per class, each through a new builder bound to the writer
// that WriteIofClasses passes in.
void V3Builder::Build() {
    Event();
    WriteIofClasses(xml_, data_, o_, [this](XmlWriter& xml, const ClassRow& cls) {
        V3Builder(xml, data_, o_, scope_).ClassResult(cls);
    });
}

void V3Builder::Event() {
    xml_.Start("Event");
    xml_.Element("Name", o_.eventName);
    const auto& events = data_.Events();
    if (!events.empty()) {
        // Each of StartTime and EndTime is left out when its race has no date.
        DateAndTime("StartTime", events.front());
        DateAndTime("EndTime", events.back());
    }
    xml_.Element("Form", "Individual");
    if (!o_.organizer.empty()) {
        xml_.Start("Organiser");
        xml_.Element("Name", o_.organizer);
        xml_.End();
    }
    for (const EventRow& e : events) {
        // Unlike the event's start and end, Race elements are limited to the scope.
        if (e.eday < scope_.firstDay || e.eday > scope_.lastDay) continue;
        xml_.Start("Race");
        xml_.Element("RaceNumber", e.eday);
        xml_.Element("Name", e.name);
        DateAndTime("StartTime", e);
        if (!e.coursemaster.empty()) {
            xml_.Start("Official");
            xml_.Attribute("type", "CourseSetter");
            xml_.Start("Person");
            xml_.Start("Name");
            // The course setter's name is split at the first space: "Ann Marie Smith" gives Given
            // "Ann" and Family "Marie Smith". A name without a space is all Given, with an empty
            // Family.
            const size_t space = e.coursemaster.find(' ');
            xml_.Element("Family", space == std::string::npos ? "" : e.coursemaster.substr(space + 1));
            xml_.Element("Given", e.coursemaster.substr(0, space));
            xml_.End();
            xml_.End();
            xml_.End();
        }
        xml_.End();
    }
    xml_.End();
}

void V3Builder::ClassResult(const ClassRow& cls) {
    xml_.Start("ClassResult");
    xml_.Start("Class");
    const std::string_view sex = SexOf(cls.sex);
    if (!sex.empty()) xml_.Attribute("sex", sex);
    // The short name stands in when the full name is empty.
    xml_.Element("Name", cls.name.empty() ? cls.shortname : cls.name);
    xml_.Element("ShortName", cls.shortname);
    xml_.End();
    for (int day = scope_.firstDay; day <= scope_.lastDay; ++day) {
        // A race whose class course is not found is skipped. Length is written even when zero,
        // Climb only when positive.
        const CourseRow* course = data_.Course(data_.ClassCourse(cls.id, day));
        if (!course) continue;
        xml_.Start("Course");
        xml_.Attribute("raceNumber", day);
        xml_.Element("Name", course->name);
        xml_.Element("Length", course->km);
        if (course->climb > 0) xml_.Element("Climb", course->climb);
        xml_.Element("NumberOfControls", course->kp);
        xml_.End();
    }
    ForEachPersonResult(data_, cls.shortname, scope_.lastDay, [&](const tResult& rec, int place, const RunnerRow& r) {
        PersonResult(rec, place, r);
    });
    xml_.End();
}

void V3Builder::PersonResult(const tResult& rec, int totalPlace, const RunnerRow& r) {
    xml_.Start("PersonResult");
    xml_.Start("Person");
    const std::string_view sex = SexOf(r.sex);
    if (!sex.empty()) xml_.Attribute("sex", sex);
    Id("DB", std::to_string(r.id));
    // The type of this id is the runner's country code or the id manager, as the option says. Code
    // numbers of 0 or below are left out.
    if (r.codenr > 0) Id(o_.codenrFromCountry ? r.country : o_.idManager, std::to_string(r.codenr));
    if (!r.codestr.empty()) Id(o_.idManagerInt, r.codestr);
    xml_.Start("Name");
    xml_.Element("Family", r.lastname);
    xml_.Element("Given", r.firstname);
    xml_.End();
    if (r.birthday) xml_.Element("BirthDate", FormatDate(*r.birthday));
    // The country code is written both as the code attribute and as the text.
    if (!r.country.empty()) {
        xml_.Start("Nationality");
        xml_.Attribute("code", r.country);
        xml_.Text(r.country);
        xml_.End();
    }
    xml_.End();
    if (!r.club.empty()) {
        xml_.Start("Organisation");
        xml_.Attribute("type", "Club");
        xml_.Element("Name", r.club);
        xml_.End();
    }
    const std::span<const ExportResultRow> rows = data_.RowsOf(r.id);
    // Writes one Result per race in scope; RaceResult attaches the overall result to the last one.
    for (int day = scope_.firstDay; day <= scope_.lastDay; ++day)
        RaceResult(rec, totalPlace, r, ExportData::RowOfRace(rows, day), day);
    xml_.End();
}

void V3Builder::RaceResult(const tResult& rec, int totalPlace, const RunnerRow& r, const ExportResultRow* row, int day) {
    xml_.Start("Result");
    xml_.Attribute("raceNumber", day);
    xml_.Element("BibNumber", r.number);
    const EventRow* ev = data_.Event(day);
    const int zero = data_.ZeroTime(day);
    // Start and finish need the race's date to form a full date-time, and only plain times up to
    // kMaxPlainTime are written.
    if (row && ev && ev->edate) {
        if (row->starttime >= 0 && row->starttime <= kMaxPlainTime)
            xml_.Element("StartTime", IofDateTime(*ev->edate, zero, row->starttime));
        if (row->finishtime >= 0 && row->finishtime <= kMaxPlainTime)
            xml_.Element("FinishTime", IofDateTime(*ev->edate, zero, row->finishtime));
    }
    // Time comes from the row's own time with the status digit removed, only above 0 and below
    // kDidNotStart. It is written as seconds with hundredths.
    if (row && row->time > 0 && row->time < kDidNotStart) xml_.Element("Time", IofSeconds(TimePartOf(row->time)));
    const tTimePlace& dayResult = rec.times[day];
    if (row && dayResult.place > 0) xml_.Element("Position", dayResult.place);
    // A race without a row reads as "Inactive", and Position is left out.
    xml_.Element("Status", IofStatusWord(row ? dayResult.time : -1, IofVersion::V3));
    if (row && row->points > 0) xml_.Element("Score", row->points);
    // The overall result uses times[0] and the place from ForEachPersonResult. Its time is written
    // only below kStatusUnit.
    if (day == scope_.lastDay) {
        xml_.Start("OverallResult");
        const int total = rec.times[0].time;
        if (total >= 0 && total < kStatusUnit) xml_.Element("Time", IofSeconds(total));
        if (totalPlace != -1) xml_.Element("Position", totalPlace);
        xml_.Element("Status", IofStatusWord(total, IofVersion::V3));
        xml_.End();
    }
    if (row) {
        xml_.Start("Course");
        xml_.Element("Id", row->coursenr);
        xml_.End();
        const bool validStart = row->starttime >= 0 && row->starttime <= kMaxPlainTime;
        // Splits count from the start's clock time, or from the zero time when there is no valid
        // start.
        SplitTimes(*row, zero + (validStart ? row->starttime : 0));
        if (!r.chipnr.empty()) {
            xml_.Start("ControlCard");
            xml_.Attribute("punchingSystem", "SI");
            xml_.Text(r.chipnr);
            xml_.End();
        }
    }
    xml_.End();
}

void V3Builder::SplitTimes(const ExportResultRow& row, int base) {
    for (const SplitEntry& col : row.columns) {
        xml_.Start("SplitTime");
        // Every column is written: statuses 1 and 2 are OK, 3 is Missing, and any other is
        // Additional.
        xml_.Attribute("status", col.status == 1 || col.status == 2 ? "OK" : col.status == 3 ? "Missing" : "Additional");
        xml_.Element("ControlCode", col.nr);
        // Time is written only for statuses 1 and 4 punched at or after base. The difference is
        // cut to whole seconds, so 12345 hundredths give "123".
        if ((col.status == 1 || col.status == 4) && col.time >= base) xml_.Element("Time", IofSeconds((col.time - base) / 100 * 100));
        xml_.End();
    }
}

}  // namespace

// Opens the root. createTime is left out when the year is 0 or less.
void StartIofV3(XmlWriter& xml, const IofExportOptions& o) {
    xml.Start("ResultList");
    xml.Attribute("xmlns", kNamespace);
    xml.Attribute("iofVersion", "3.0");
    const LocalDateTime& t = o.createTime;
    if (t.year > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        xml.Attribute("createTime", buf);
    }
    xml.Attribute("creator", "Orvalis");
    xml.Attribute("status", "Complete");
}

void WriteIofV3(XmlWriter& xml, ExportData& data, const IofExportOptions& o, IofScope scope) {
    V3Builder(xml, data, o, scope).Build();
}

}  // namespace orv
