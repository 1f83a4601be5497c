// IOF XML 3.0 result list, following the published 3.0 schema.
#include "common/time_value.h"
#include "orvalis/export/iof_builder.h"
#include "orvalis/export/iof_texts.h"

namespace orv {
namespace {

constexpr const char* kNamespace = "http://www.orienteering.org/datastandard/3.0";

std::string SexOf(const std::string& s) {
    if (s == "M") return "M";
    if (s == "F") return "F";
    return "";
}

class V3Builder {
public:
    V3Builder(IofSink& sink, ExportData& data, const IofExportOptions& o, IofScope scope)
        : sink_(sink), data_(data), o_(o), scope_(scope), root_(sink.Root()) {}
    void Build();

private:
    void Text(pugi::xml_node parent, const char* name, const std::string& text) {
        parent.append_child(name).text().set(text.c_str());
    }
    void DateAndTime(pugi::xml_node parent, const char* name, const EventRow& e) {
        if (!e.edate) return;
        pugi::xml_node n = parent.append_child(name);
        Text(n, "Date", FormatDate(*e.edate));
        if (e.etime) Text(n, "Time", FormatTimeOfDay(*e.etime));
    }
    void Event();
    void ClassResult(const ClassRow& cls);
    void PersonResult(pugi::xml_node parent, const tResult& rec, int totalPlace, const RunnerRow& r);
    void RaceResult(pugi::xml_node pr, const tResult& rec, int totalPlace, const RunnerRow& r, int day);

    IofSink& sink_;
    ExportData& data_;
    const IofExportOptions& o_;
    const IofScope scope_;
    pugi::xml_node root_;
};

void V3Builder::Build() {
    root_.append_attribute("xmlns") = kNamespace;
    root_.append_attribute("iofVersion") = "3.0";
    const LocalDateTime& t = o_.createTime;
    if (t.year > 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        root_.append_attribute("createTime") = buf;
    }
    root_.append_attribute("creator") = "Orvalis";
    root_.append_attribute("status") = "Complete";
    Event();
    for (const std::string& klass : o_.classes) {
        const ClassRow* cls = data_.Class(klass);
        if (!cls) continue;
        if (o_.onClass) o_.onClass(klass);
        ClassResult(*cls);
        sink_.Flush();
    }
}

void V3Builder::Event() {
    pugi::xml_node ev = root_.append_child("Event");
    Text(ev, "Name", o_.eventName);
    const auto& events = data_.Events();
    if (!events.empty()) {
        DateAndTime(ev, "StartTime", events.front());
        DateAndTime(ev, "EndTime", events.back());
    }
    Text(ev, "Form", "Individual");
    if (!o_.organizer.empty()) Text(ev.append_child("Organiser"), "Name", o_.organizer);
    for (const EventRow& e : events) {
        if (e.eday < scope_.firstDay || e.eday > scope_.lastDay) continue;
        pugi::xml_node race = ev.append_child("Race");
        Text(race, "RaceNumber", std::to_string(e.eday));
        Text(race, "Name", e.name);
        DateAndTime(race, "StartTime", e);
        if (!e.coursemaster.empty()) {
            pugi::xml_node official = race.append_child("Official");
            official.append_attribute("type") = "CourseSetter";
            pugi::xml_node name = official.append_child("Person").append_child("Name");
            const size_t space = e.coursemaster.find(' ');
            Text(name, "Family", space == std::string::npos ? "" : e.coursemaster.substr(space + 1));
            Text(name, "Given", e.coursemaster.substr(0, space));
        }
    }
}

void V3Builder::ClassResult(const ClassRow& cls) {
    pugi::xml_node cr = root_.append_child("ClassResult");
    pugi::xml_node c = cr.append_child("Class");
    const std::string sex = SexOf(cls.sex);
    if (!sex.empty()) c.append_attribute("sex") = sex.c_str();
    Text(c, "Name", cls.name.empty() ? cls.shortname : cls.name);
    Text(c, "ShortName", cls.shortname);
    for (int day = scope_.firstDay; day <= scope_.lastDay; ++day) {
        const CourseRow* course = data_.Course(data_.ClassCourse(cls.id, day));
        if (!course) continue;
        pugi::xml_node n = cr.append_child("Course");
        n.append_attribute("raceNumber") = day;
        Text(n, "Name", course->name);
        Text(n, "Length", std::to_string(course->km));
        if (course->climb > 0) Text(n, "Climb", std::to_string(course->climb));
        Text(n, "NumberOfControls", std::to_string(course->kp));
    }
    const IofClassList cl = GatherIofClass(data_, cls.shortname, scope_.lastDay);
    for (size_t i = 0; i < cl.list.records.size(); ++i) {
        const tResult& rec = cl.list.records[i];
        const RunnerRow* runner = data_.Runner(rec.id);
        if (runner) PersonResult(cr, rec, cl.totalPlaces[i], *runner);
    }
}

void V3Builder::PersonResult(pugi::xml_node parent, const tResult& rec, int totalPlace, const RunnerRow& r) {
    pugi::xml_node pr = parent.append_child("PersonResult");
    pugi::xml_node person = pr.append_child("Person");
    const std::string sex = SexOf(r.sex);
    if (!sex.empty()) person.append_attribute("sex") = sex.c_str();
    auto id = [&](const std::string& value, const std::string& type) {
        pugi::xml_node n = person.append_child("Id");
        n.append_attribute("type") = type.c_str();
        n.text().set(value.c_str());
    };
    id(std::to_string(r.id), "DB");
    if (r.codenr > 0) id(std::to_string(r.codenr), o_.codenrFromCountry ? r.country : o_.idManager);
    if (!r.codestr.empty()) id(r.codestr, o_.idManagerInt);
    pugi::xml_node name = person.append_child("Name");
    Text(name, "Family", r.lastname);
    Text(name, "Given", r.firstname);
    if (r.birthday) Text(person, "BirthDate", FormatDate(*r.birthday));
    if (!r.country.empty()) {
        pugi::xml_node n = person.append_child("Nationality");
        n.append_attribute("code") = r.country.c_str();
        n.text().set(r.country.c_str());
    }
    if (!r.club.empty()) {
        pugi::xml_node org = pr.append_child("Organisation");
        org.append_attribute("type") = "Club";
        Text(org, "Name", r.club);
    }
    for (int day = scope_.firstDay; day <= scope_.lastDay; ++day) RaceResult(pr, rec, totalPlace, r, day);
}

void V3Builder::RaceResult(pugi::xml_node pr, const tResult& rec, int totalPlace, const RunnerRow& r, int day) {
    const ExportResultRow* row = data_.Row(r.id, day);
    pugi::xml_node res = pr.append_child("Result");
    res.append_attribute("raceNumber") = day;
    Text(res, "BibNumber", std::to_string(r.number));
    const EventRow* ev = data_.Event(day);
    const int zero = data_.ZeroTime(day);
    if (row && ev && ev->edate) {
        if (row->starttime >= 0 && row->starttime <= kMaxPlainTime)
            Text(res, "StartTime", IofDateTime(*ev->edate, zero, row->starttime));
        if (row->finishtime >= 0 && row->finishtime <= kMaxPlainTime)
            Text(res, "FinishTime", IofDateTime(*ev->edate, zero, row->finishtime));
    }
    if (row && row->time > 0 && row->time < 700000000) Text(res, "Time", IofSeconds(TimePartOf(row->time)));
    const tTimePlace& dayResult = rec.times[day];
    if (row && dayResult.place > 0) Text(res, "Position", std::to_string(dayResult.place));
    Text(res, "Status", IofStatusWord(row ? dayResult.time : -1, IofVersion::V3));
    if (row && row->points > 0) Text(res, "Score", std::to_string(row->points));
    if (day == scope_.lastDay) {
        pugi::xml_node overall = res.append_child("OverallResult");
        const int total = rec.times[0].time;
        if (total >= 0 && total < kStatusUnit) Text(overall, "Time", IofSeconds(total));
        if (totalPlace != -1) Text(overall, "Position", std::to_string(totalPlace));
        Text(overall, "Status", IofStatusWord(total, IofVersion::V3));
    }
    if (!row) return;
    Text(res.append_child("Course"), "Id", std::to_string(row->coursenr));
    const bool validStart = row->starttime >= 0 && row->starttime <= kMaxPlainTime;
    const int base = zero + (validStart ? row->starttime : 0);
    for (const SplitColumn& col : row->columns) {
        pugi::xml_node st = res.append_child("SplitTime");
        const char* status = col.status == 1 || col.status == 2 ? "OK" : col.status == 3 ? "Missing" : "Additional";
        st.append_attribute("status") = status;
        Text(st, "ControlCode", std::to_string(col.nr));
        if ((col.status == 1 || col.status == 4) && col.time >= base) Text(st, "Time", IofSeconds((col.time - base) / 100 * 100));
    }
    if (!r.chipnr.empty()) {
        pugi::xml_node card = res.append_child("ControlCard");
        card.append_attribute("punchingSystem") = "SI";
        card.text().set(r.chipnr.c_str());
    }
}

}  // namespace

void BuildIofV3(IofSink& sink, ExportData& data, const IofExportOptions& o, IofScope scope) {
    V3Builder(sink, data, o, scope).Build();
}

}  // namespace orv
