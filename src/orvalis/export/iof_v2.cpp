// IOF XML 2.0.3 result list, with or without the federation's EOL extension (list
// attributes, course data, class ids, a second person id and split status).
#include <set>

#include "common/time_value.h"
#include "orvalis/export/iof_builder.h"
#include "orvalis/export/iof_texts.h"

namespace orv {
namespace {

// The country codes the 2.0.3 document type allows in CountryId; others are written "other".
bool KnownCountry(const std::string& code) {
    static const std::set<std::string> codes{
        "ARG", "AUS", "AUT", "BEL", "BLR", "BRA", "BUL", "CAN", "CHI", "CHN", "COL", "CRO", "CUB", "CZE", "DEN",
        "ECU", "ESP", "EST", "FIN", "FRA", "GBR", "GER", "GRE", "HKG", "HUN", "INA", "IND", "IRL", "ISR", "ITA",
        "JAM", "JPN", "KAZ", "KOR", "LAT", "LTU", "MAS", "MDA", "MKD", "NED", "NOR", "NZL", "PAK", "POL", "POR",
        "PRK", "ROM", "RSA", "RUS", "SLO", "SUI", "SVK", "SWE", "TPE", "UKR", "URU", "USA", "VEN", "YOG"};
    return codes.count(code) > 0;
}

class V2Builder {
public:
    V2Builder(IofSink& sink, ExportData& data, const IofExportOptions& o, IofScope scope)
        : sink_(sink), data_(data), o_(o), scope_(scope), root_(sink.Root()) {}
    void Build();

private:
    void Text(pugi::xml_node parent, const char* name, const std::string& text) {
        parent.append_child(name).text().set(text.c_str());
    }
    void NatId(pugi::xml_node n) {
        n.append_attribute("type") = "nat";
        n.append_attribute("idManager") = o_.idManager.c_str();
    }
    void Event();
    void CourseData();
    void ClassResult(const ClassRow& cls);
    void PersonResult(pugi::xml_node parent, const tResult& rec, int totalPlace, const RunnerRow& runner);
    void RaceResult(pugi::xml_node result, const tResult& rec, const RunnerRow& runner, int day);
    void SplitTimes(pugi::xml_node result, const ExportResultRow& row, int base);

    IofSink& sink_;
    ExportData& data_;
    const IofExportOptions& o_;
    const IofScope scope_;
    pugi::xml_node root_;
};

void V2Builder::Build() {
    root_.append_attribute("status") = "complete";
    if (o_.eol) {
        root_.append_attribute("rlType") = "EOL";
        root_.append_attribute("producer") = "OV";
        root_.append_attribute("version") = o_.programVersion.c_str();
    }
    root_.append_child("IOFVersion").append_attribute("version") = "2.0.3";
    Event();
    if (o_.eol) CourseData();
    for (const std::string& klass : o_.classes) {
        const ClassRow* cls = data_.Class(klass);
        if (!cls) continue;
        if (o_.onClass) o_.onClass(klass);
        ClassResult(*cls);
        sink_.Flush();
    }
}

void V2Builder::Event() {
    pugi::xml_node ev = root_.append_child("Event");
    const bool multi = data_.Events().size() > 1 && o_.overall;
    ev.append_attribute("eventForm") = multi ? "IndMultiDay" : "IndSingleDay";
    pugi::xml_node id = ev.append_child("EventId");
    id.text().set(o_.eventId.c_str());
    NatId(id);
    Text(ev, "Name", o_.eventName);
    ev.append_child("EventClassificationId");
    const auto& events = data_.Events();
    const std::string first = !events.empty() && events.front().edate ? FormatDate(*events.front().edate) : "";
    const std::string last = !events.empty() && events.back().edate ? FormatDate(*events.back().edate) : "";
    Text(ev.append_child("StartDate"), "Date", first);
    Text(ev.append_child("FinishDate"), "Date", last);
    for (const EventRow& e : events) {
        pugi::xml_node race = ev.append_child("EventRace");
        Text(race, "EventRaceId", std::to_string(e.eday));
        Text(race, "Name", e.place);
        pugi::xml_node date = race.append_child("RaceDate");
        Text(date, "Date", e.edate ? FormatDate(*e.edate) : "");
        Text(date, "Clock", e.etime ? FormatTimeOfDay(*e.etime) : "");
    }
    Text(ev, "WebURL", o_.homepage);
}

void V2Builder::CourseData() {
    pugi::xml_node cd = root_.append_child("CourseData");
    for (int day = scope_.firstDay; day <= scope_.lastDay; ++day) {
        for (const CourseRow* c : data_.CoursesOfRace(day)) {
            pugi::xml_node course = cd.append_child("Course");
            Text(course, "CourseName", c->name);
            Text(course, "EventRaceId", std::to_string(day));
            for (const std::string& k : data_.ClassesOfCourse(c->coursenr, day)) Text(course, "ClassShortName", k);
            pugi::xml_node v = course.append_child("CourseVariation");
            Text(v, "CourseVariationId", std::to_string(c->coursenr));
            if (c->km > 0) Text(v, "CourseLength", std::to_string(c->km));
            if (c->climb > 0) Text(v, "CourseClimb", std::to_string(c->climb));
            for (int i = 1; i <= c->kp && i <= kMaxControls; ++i) {
                pugi::xml_node cc = v.append_child("CourseControl");
                Text(cc, "Sequence", std::to_string(i));
                Text(cc, "ControlCode", std::to_string(c->c[i] < 0 ? -c->c[i] : c->c[i]));
                if (c->l[i] > 0) Text(cc, "LegLength", std::to_string(c->l[i]));
            }
            const int finishLeg = c->kp + 1 <= kMaxControls + 1 ? c->l[c->kp + 1] : 0;
            if (finishLeg > 0) Text(v, "DistanceToFinish", std::to_string(finishLeg));
        }
    }
}

void V2Builder::ClassResult(const ClassRow& cls) {
    pugi::xml_node cr = root_.append_child("ClassResult");
    Text(cr, "ClassShortName", cls.shortname);
    if (o_.eol && !cls.rankingname.empty()) {
        pugi::xml_node id = cr.append_child("ClassId");
        id.text().set(cls.rankingname.c_str());
        NatId(id);
    }
    const IofClassList cl = GatherIofClass(data_, cls.shortname, scope_.lastDay);
    for (size_t i = 0; i < cl.list.records.size(); ++i) {
        const tResult& rec = cl.list.records[i];
        const RunnerRow* runner = data_.Runner(rec.id);
        if (runner) PersonResult(cr, rec, cl.totalPlaces[i], *runner);
    }
}

void V2Builder::PersonResult(pugi::xml_node parent, const tResult& rec, int totalPlace, const RunnerRow& r) {
    pugi::xml_node pr = parent.append_child("PersonResult");
    pugi::xml_node person = pr.append_child("Person");
    pugi::xml_node name = person.append_child("PersonName");
    Text(name, "Family", r.lastname);
    Text(name, "Given", r.firstname);
    pugi::xml_node id = person.append_child("PersonId");
    id.text().set(std::to_string(r.codenr).c_str());
    NatId(id);
    if (o_.eol && !r.codestr.empty()) {  // the document type allows one id: the second is the extension's
        pugi::xml_node id2 = person.append_child("PersonId");
        id2.text().set(r.codestr.c_str());
        id2.append_attribute("type") = "int";
        id2.append_attribute("idManager") = o_.idManagerInt.c_str();
    }
    if (r.birthday) Text(person.append_child("BirthDate"), "Date", FormatDate(*r.birthday));
    if (!r.country.empty() || !r.club.empty()) {
        pugi::xml_node club = pr.append_child("Club");
        NatId(club.append_child("ClubId"));
        Text(club, "ShortName", r.club);
        club.append_child("CountryId").append_attribute("value") = KnownCountry(r.country) ? r.country.c_str() : "other";
    }
    pugi::xml_node result = pr.append_child("Result");
    Text(result, "StartNumber", std::to_string(r.number));
    if (o_.eol || o_.overall) {
        const int total = rec.times[0].time;
        if (total >= 0 && total < kStatusUnit) Text(result, "Time", IofTimeText(total, o_.timeFracLen));
        if (totalPlace != -1) Text(result, "ResultPosition", std::to_string(totalPlace));
        result.append_child("CompetitorStatus").append_attribute("value") = IofStatusWord(total, IofVersion::V2).c_str();
        for (int day = scope_.firstDay; day <= scope_.lastDay; ++day) {
            pugi::xml_node rr = pr.append_child("RaceResult");
            Text(rr, "EventRaceId", std::to_string(day));
            RaceResult(rr.append_child("Result"), rec, r, day);
        }
    } else {
        RaceResult(result, rec, r, scope_.lastDay);
    }
}

void V2Builder::RaceResult(pugi::xml_node result, const tResult& rec, const RunnerRow& r, int day) {
    if (!r.chipnr.empty()) Text(result, "CCardId", r.chipnr);
    const ExportResultRow* row = data_.Row(r.id, day);
    const int zero = data_.ZeroTime(day);
    const int dayTime = row ? rec.times[day].time : -1;  // no row for the day: no result
    if (row && row->starttime >= 0 && row->starttime <= kMaxPlainTime)
        Text(result.append_child("StartTime"), "Clock", IofClockText(row->starttime, zero, o_.startFracLen));
    if (row && row->finishtime >= 0 && row->finishtime <= kMaxPlainTime)
        Text(result.append_child("FinishTime"), "Clock", IofClockText(row->finishtime, zero, o_.timeFracLen));
    if (dayTime >= 0 && dayTime < kStatusUnit) Text(result, "Time", IofTimeText(dayTime, o_.timeFracLen));
    if (rec.times[day].place != -1 && rec.times[day].place > 0)
        Text(result, "ResultPosition", std::to_string(rec.times[day].place));
    result.append_child("CompetitorStatus").append_attribute("value") = IofStatusWord(dayTime, IofVersion::V2).c_str();
    if (!row) return;
    Text(result, "CourseVariationId", std::to_string(row->coursenr));
    const bool validStart = row->starttime >= 0 && row->starttime <= kMaxPlainTime;
    SplitTimes(result, *row, zero + (validStart ? row->starttime : 0));
}

void V2Builder::SplitTimes(pugi::xml_node result, const ExportResultRow& row, int base) {
    for (size_t i = 0; i < row.columns.size(); ++i) {
        const SplitColumn& col = row.columns[i];
        if (!o_.eol && col.status == 3) break;
        if (!o_.eol && col.status != 1 && col.status != 2) continue;
        pugi::xml_node st = result.append_child("SplitTime");
        st.append_attribute("sequence") = static_cast<int>(i) + 1;
        if (o_.eol) st.append_attribute("status") = col.status == 1 || col.status == 2 ? "OK" : col.status == 3 ? "MP" : "NIL";
        Text(st, "ControlCode", std::to_string(col.nr));
        if (col.status == 1 || col.status == 4) Text(st, "Time", IofTimeText(col.time < 0 ? -1 : col.time - base, 0));
    }
}

}  // namespace

void BuildIofV2(IofSink& sink, ExportData& data, const IofExportOptions& o, IofScope scope) {
    V2Builder(sink, data, o, scope).Build();
}

}  // namespace orv
