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
    // Built once on first use; the lookup is by the exact three-letter code, so case matters.
    static const std::set<std::string> codes{
        "ARG", "AUS", "AUT", "BEL", "BLR", "BRA", "BUL", "CAN", "CHI", "CHN", "COL", "CRO", "CUB", "CZE", "DEN",
        "ECU", "ESP", "EST", "FIN", "FRA", "GBR", "GER", "GRE", "HKG", "HUN", "INA", "IND", "IRL", "ISR", "ITA",
        "JAM", "JPN", "KAZ", "KOR", "LAT", "LTU", "MAS", "MDA", "MKD", "NED", "NOR", "NZL", "PAK", "POL", "POR",
        "PRK", "ROM", "RSA", "RUS", "SLO", "SUI", "SVK", "SWE", "TPE", "UKR", "URU", "USA", "VEN", "YOG"};
    return codes.count(code) > 0;
}

// Writes the body of a 2.0.3 result list into the writer; StartIofV2 opens the ResultList root
// separately. Its members are references and a copied scope, so making a builder per class costs
// little.
class V2Builder {
public:
    V2Builder(XmlWriter& xml, ExportData& data, const IofExportOptions& o, IofScope scope)
        : xml_(xml), data_(data), o_(o), scope_(scope) {}
    void Build();

private:
    // An empty value still writes the element with both attributes, as the empty ClubId does.
    void NatId(const char* name, std::string_view value) {
        xml_.Start(name);
        xml_.Attribute("type", "nat");
        xml_.Attribute("idManager", o_.idManager);
        if (!value.empty()) xml_.Text(value);
        xml_.End();
    }
    // <name><inner>text</inner></name>
    void Wrapped(const char* name, const char* inner, std::string_view text) {
        xml_.Start(name);
        xml_.Element(inner, text);
        xml_.End();
    }
    void Status(std::string_view word) {
        xml_.Start("CompetitorStatus");
        xml_.Attribute("value", word);
        xml_.End();
    }
    void Event();
    void CourseData();
    void ClassResult(const ClassRow& cls);
    void PersonResult(const tResult& rec, int totalPlace, const RunnerRow& runner);
    void RaceResult(const tResult& rec, const RunnerRow& runner, const ExportResultRow* row, int day);
    void SplitTimes(const ExportResultRow& row, int base);

    XmlWriter& xml_;
    ExportData& data_;
    const IofExportOptions& o_;
    const IofScope scope_;
};

// Writes the version, the event, the EOL course data, then one ClassResult per class. Each class
// gets a new builder bound to the writer that WriteIofClasses passes in, rather than to xml_.
void V2Builder::Build() {
    xml_.Start("IOFVersion");
    xml_.Attribute("version", "2.0.3");
    xml_.End();
    Event();
    if (o_.eol) CourseData();
    WriteIofClasses(xml_, data_, o_, [this](XmlWriter& xml, const ClassRow& cls) {
        V2Builder(xml, data_, o_, scope_).ClassResult(cls);
    });
}

void V2Builder::Event() {
    xml_.Start("Event");
    // IndMultiDay only when the event has more than one race and overall results are asked for.
    const bool multi = data_.Events().size() > 1 && o_.overall;
    xml_.Attribute("eventForm", multi ? "IndMultiDay" : "IndSingleDay");
    xml_.Start("EventId");
    xml_.Attribute("type", "nat");
    xml_.Attribute("idManager", o_.idManager);
    xml_.Text(o_.eventId);
    xml_.End();
    xml_.Element("Name", o_.eventName);
    xml_.Start("EventClassificationId");
    xml_.End();
    const auto& events = data_.Events();
    // Start and finish dates come from the first and last race in Events() order. A race without a
    // date gives an empty Date.
    const std::string first = !events.empty() && events.front().edate ? FormatDate(*events.front().edate) : "";
    const std::string last = !events.empty() && events.back().edate ? FormatDate(*events.back().edate) : "";
    Wrapped("StartDate", "Date", first);
    Wrapped("FinishDate", "Date", last);
    // Every race of the event is listed here, not only those inside scope_.
    for (const EventRow& e : events) {
        xml_.Start("EventRace");
        xml_.Element("EventRaceId", e.eday);
        xml_.Element("Name", e.place);
        xml_.Start("RaceDate");
        xml_.Element("Date", e.edate ? FormatDate(*e.edate) : "");
        xml_.Element("Clock", e.etime ? FormatTimeOfDay(*e.etime) : "");
        xml_.End();
        xml_.End();
    }
    xml_.Element("WebURL", o_.homepage);
    xml_.End();
}

void V2Builder::CourseData() {
    xml_.Start("CourseData");
    // Lists the courses of each race in the scope, each with the short names of the classes
    // running it on that race.
    for (int day = scope_.firstDay; day <= scope_.lastDay; ++day) {
        for (const CourseRow* c : data_.CoursesOfRace(day)) {
            xml_.Start("Course");
            xml_.Element("CourseName", c->name);
            xml_.Element("EventRaceId", day);
            for (const std::string& k : data_.ClassesOfCourse(c->coursenr, day)) xml_.Element("ClassShortName", k);
            xml_.Start("CourseVariation");
            xml_.Element("CourseVariationId", c->coursenr);
            if (c->km > 0) xml_.Element("CourseLength", c->km);
            if (c->climb > 0) xml_.Element("CourseClimb", c->climb);
            // Controls are numbered from 1 and capped at kMaxControls. A negative control code is
            // written as its absolute value.
            for (int i = 1; i <= c->kp && i <= kMaxControls; ++i) {
                xml_.Start("CourseControl");
                xml_.Element("Sequence", i);
                xml_.Element("ControlCode", c->c[i] < 0 ? -c->c[i] : c->c[i]);
                if (c->l[i] > 0) xml_.Element("LegLength", c->l[i]);
                xml_.End();
            }
            // The leg after the last control, stored at index kp + 1, is the distance to the
            // finish. A course with more than kMaxControls controls gets none.
            const int finishLeg = c->kp + 1 <= kMaxControls + 1 ? c->l[c->kp + 1] : 0;
            if (finishLeg > 0) xml_.Element("DistanceToFinish", finishLeg);
            xml_.End();
            xml_.End();
        }
    }
    xml_.End();
}

void V2Builder::ClassResult(const ClassRow& cls) {
    xml_.Start("ClassResult");
    xml_.Element("ClassShortName", cls.shortname);
    // ClassId is written only with the EOL extension and only when the class has a ranking name.
    if (o_.eol && !cls.rankingname.empty()) NatId("ClassId", cls.rankingname);
    // ForEachPersonResult yields each runner's record and overall place as of the scope's last
    // race.
    ForEachPersonResult(data_, cls.shortname, scope_.lastDay, [&](const tResult& rec, int place, const RunnerRow& r) {
        PersonResult(rec, place, r);
    });
    xml_.End();
}

void V2Builder::PersonResult(const tResult& rec, int totalPlace, const RunnerRow& r) {
    xml_.Start("PersonResult");
    xml_.Start("Person");
    xml_.Start("PersonName");
    xml_.Element("Family", r.lastname);
    xml_.Element("Given", r.firstname);
    xml_.End();
    NatId("PersonId", std::to_string(r.codenr));
    if (o_.eol && !r.codestr.empty()) {  // the document type allows one id: the second is the extension's
        xml_.Start("PersonId");
        xml_.Attribute("type", "int");
        xml_.Attribute("idManager", o_.idManagerInt);
        xml_.Text(r.codestr);
        xml_.End();
    }
    if (r.birthday) Wrapped("BirthDate", "Date", FormatDate(*r.birthday));
    xml_.End();
    // Club is written when either club or country is known. ClubId is always empty, and an empty
    // or unlisted country becomes "other".
    if (!r.country.empty() || !r.club.empty()) {
        xml_.Start("Club");
        NatId("ClubId", "");
        xml_.Element("ShortName", r.club);
        xml_.Start("CountryId");
        xml_.Attribute("value", KnownCountry(r.country) ? std::string_view(r.country) : "other");
        xml_.End();
        xml_.End();
    }
    const std::span<const ExportResultRow> rows = data_.RowsOf(r.id);
    xml_.Start("Result");
    xml_.Element("StartNumber", r.number);
    // With EOL or overall, Result holds the total and each race in scope gets its own RaceResult.
    // Otherwise the one Result holds only the scope's last race.
    if (o_.eol || o_.overall) {
        // times[0] holds the total. Its time is written only below kStatusUnit, while its status
        // word is always written; a place of -1 means no place.
        const int total = rec.times[0].time;
        if (total >= 0 && total < kStatusUnit) xml_.Element("Time", IofTimeText(total, o_.timeFracLen));
        if (totalPlace != -1) xml_.Element("ResultPosition", totalPlace);
        Status(IofStatusWord(total, IofVersion::V2));
        // Closes the total's Result before the per-race elements.
        xml_.End();
        for (int day = scope_.firstDay; day <= scope_.lastDay; ++day) {
            xml_.Start("RaceResult");
            xml_.Element("EventRaceId", day);
            xml_.Start("Result");
            // RowOfRace can yield no row, and RaceResult then writes a result without time or
            // splits.
            RaceResult(rec, r, ExportData::RowOfRace(rows, day), day);
            xml_.End();
            xml_.End();
        }
    } else {
        RaceResult(rec, r, ExportData::RowOfRace(rows, scope_.lastDay), scope_.lastDay);
        xml_.End();
    }
    xml_.End();
}

// The race result's content, into the open Result element.
void V2Builder::RaceResult(const tResult& rec, const RunnerRow& r, const ExportResultRow* row, int day) {
    if (!r.chipnr.empty()) xml_.Element("CCardId", r.chipnr);
    const int zero = data_.ZeroTime(day);
    const int dayTime = row ? rec.times[day].time : -1;  // no row for the day: no result
    // Start and finish clocks are written only for plain times up to kMaxPlainTime, shifted by the
    // race's zero time.
    if (row && row->starttime >= 0 && row->starttime <= kMaxPlainTime)
        Wrapped("StartTime", "Clock", IofClockText(row->starttime, zero, o_.startFracLen));
    if (row && row->finishtime >= 0 && row->finishtime <= kMaxPlainTime)
        Wrapped("FinishTime", "Clock", IofClockText(row->finishtime, zero, o_.timeFracLen));
    if (dayTime >= 0 && dayTime < kStatusUnit) xml_.Element("Time", IofTimeText(dayTime, o_.timeFracLen));
    if (rec.times[day].place != -1 && rec.times[day].place > 0) xml_.Element("ResultPosition", rec.times[day].place);
    // Without a row, dayTime is -1, so the status word is "Inactive".
    Status(IofStatusWord(dayTime, IofVersion::V2));
    if (!row) return;
    xml_.Element("CourseVariationId", row->coursenr);
    const bool validStart = row->starttime >= 0 && row->starttime <= kMaxPlainTime;
    // Split times are measured from the start's clock time; without a valid start they are
    // measured from the zero time.
    SplitTimes(*row, zero + (validStart ? row->starttime : 0));
}

void V2Builder::SplitTimes(const ExportResultRow& row, int base) {
    for (size_t i = 0; i < row.columns.size(); ++i) {
        const SplitEntry& col = row.columns[i];
        // Without EOL, the list stops at the first status-3 column and leaves out columns other
        // than status 1 or 2. With EOL, every column is written, marked OK, MP or NIL.
        if (!o_.eol && col.status == 3) break;
        if (!o_.eol && col.status != 1 && col.status != 2) continue;
        xml_.Start("SplitTime");
        // sequence is the column's position, so columns left out leave gaps in the numbering.
        xml_.Attribute("sequence", static_cast<int64_t>(i) + 1);
        if (o_.eol) xml_.Attribute("status", col.status == 1 || col.status == 2 ? "OK" : col.status == 3 ? "MP" : "NIL");
        xml_.Element("ControlCode", col.nr);
        // Only statuses 1 and 4 carry a time. A negative punch time, or a punch before base, gives
        // a negative value and so "-".
        if (col.status == 1 || col.status == 4) xml_.Element("Time", IofTimeText(col.time < 0 ? -1 : col.time - base, 0));
        xml_.End();
    }
}

}  // namespace

// Opens the ResultList root and leaves it open for the builder. The EOL attributes name the
// producer and program version.
void StartIofV2(XmlWriter& xml, const IofExportOptions& o) {
    xml.Start("ResultList");
    xml.Attribute("status", "complete");
    if (o.eol) {
        xml.Attribute("rlType", "EOL");
        xml.Attribute("producer", "OV");
        xml.Attribute("version", o.programVersion);
    }
}

void WriteIofV2(XmlWriter& xml, ExportData& data, const IofExportOptions& o, IofScope scope) {
    V2Builder(xml, data, o, scope).Build();
}

}  // namespace orv
