// One-pass reading of the event for the exports.
#include "orvalis/export/export_data.h"

#include <algorithm>

#include "orvalis/db/statement.h"

namespace orv {
namespace {

std::string SplitColumnList() {
    std::string cols;
    for (int n = 1; n <= kMaxSplits; ++n) {
        const std::string p = "\"c_" + std::to_string(n) + "_";
        cols += "," + p + "nr\"," + p + "time\"," + p + "status\"";
    }
    return cols;
}

int IntOr(const Statement& s, int i, int nullValue) { return s.IsNull(i) ? nullValue : static_cast<int>(s.Int64(i)); }

RunnerInfo InfoOf(const RunnerRow& r) {
    RunnerInfo i;
    i.id = r.id;
    i.number = r.number;
    i.firstname = r.firstname;
    i.lastname = r.lastname;
    i.club = r.club;
    i.country = r.country;
    i.organization = r.organization;
    i.codestr = r.codestr;
    i.chipnr = r.chipnr;
    i.klass = r.class_;
    i.codenr = r.codenr;
    i.resultlevel = r.resultlevel;
    return i;
}

}  // namespace

ExportData::ExportData(TdmData& tdm) {
    events_ = tdm.ReadEvents();
    std::sort(events_.begin(), events_.end(), [](const EventRow& a, const EventRow& b) { return a.eday < b.eday; });
    classes_ = tdm.ReadClasses();
    for (const ClassRow& c : classes_)
        for (const ClassDayRow& d : tdm.ReadClassDays(c.id)) classCourse_.try_emplace({c.id, d.eday}, d.course_id);
    courses_ = tdm.ReadCourses();
    for (size_t i = 0; i < courses_.size(); ++i) courseIndex_.try_emplace(courses_[i].coursenr, i);
    runners_ = tdm.ReadRunners();
    std::stable_sort(runners_.begin(), runners_.end(), [](const RunnerRow& a, const RunnerRow& b) {
        return a.number != b.number ? a.number < b.number : a.id < b.id;
    });
    for (size_t i = 0; i < runners_.size(); ++i) {
        runnerIndex_.try_emplace(runners_[i].id, i);
        runnersByClass_[runners_[i].class_].push_back(InfoOf(runners_[i]));
    }
    LoadResults(tdm.ResultsDb());
}

void ExportData::LoadResults(Database& db) {
    Statement s = db.Prepare(
        "SELECT \"runner_id\",\"eday\",\"number\",\"coursenr\",\"starttime\",\"finishtime\",\"time\",\"totaltime\","
        "\"place\",\"points\"" + SplitColumnList() + " FROM \"Result\" ORDER BY \"id\"");
    constexpr int kFirstSplit = 10;
    while (s.Step()) {
        ExportResultRow r;
        r.runnerId = s.Int(0);
        r.eday = s.Int(1);
        r.number = s.Int(2);
        r.coursenr = s.Int(3);
        r.starttime = IntOr(s, 4, -1);
        r.finishtime = IntOr(s, 5, -1);
        r.time = IntOr(s, 6, -1);
        r.totaltime = IntOr(s, 7, -1);
        r.place = IntOr(s, 8, -1);
        r.points = s.Int(9);
        for (int n = 0; n < kMaxSplits; ++n) {
            const int c = kFirstSplit + 3 * n;
            const int status = IntOr(s, c + 2, 9);
            if (status == 0 || status == 9) break;
            r.columns.push_back({s.Int(c), IntOr(s, c + 1, -1), status});
        }
        std::vector<ExportResultRow>& list = rows_[r.runnerId];
        const bool seen = std::any_of(list.begin(), list.end(), [&](const ExportResultRow& x) { return x.eday == r.eday; });
        if (!seen) list.push_back(std::move(r));
    }
    for (auto& [id, list] : rows_)
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.eday < b.eday; });
}

const EventRow* ExportData::Event(int race) const {
    for (const EventRow& e : events_)
        if (e.eday == race) return &e;
    return nullptr;
}

int ExportData::ZeroTime(int race) const {
    const EventRow* e = Event(race);
    return e && e->etime ? *e->etime * 100 : 0;
}

const ClassRow* ExportData::Class(const std::string& shortname) const {
    for (const ClassRow& c : classes_)
        if (c.shortname == shortname) return &c;
    return nullptr;
}

std::vector<std::string> ExportData::AllRunnerClasses() const {
    std::vector<std::string> out;
    for (const ClassRow& c : classes_)
        if (std::find(out.begin(), out.end(), c.shortname) == out.end()) out.push_back(c.shortname);
    for (const auto& [klass, list] : runnersByClass_)
        if (std::find(out.begin(), out.end(), klass) == out.end()) out.push_back(klass);
    return out;
}

int ExportData::ClassCourse(int classId, int race) const {
    auto it = classCourse_.find({classId, race});
    return it == classCourse_.end() ? 0 : it->second;
}

std::vector<std::string> ExportData::ClassesOfCourse(int coursenr, int race) const {
    std::vector<std::string> out;
    for (const ClassRow& c : classes_)
        if (ClassCourse(c.id, race) == coursenr) out.push_back(c.shortname);
    return out;
}

const CourseRow* ExportData::Course(int coursenr) const {
    auto it = courseIndex_.find(coursenr);
    return it == courseIndex_.end() ? nullptr : &courses_[it->second];
}

std::vector<const CourseRow*> ExportData::CoursesOfRace(int race) const {
    std::vector<const CourseRow*> out;
    for (const CourseRow& c : courses_)
        if (c.eday == race) out.push_back(&c);
    return out;
}

const RunnerRow* ExportData::Runner(int id) const {
    auto it = runnerIndex_.find(id);
    return it == runnerIndex_.end() ? nullptr : &runners_[it->second];
}

const ExportResultRow* ExportData::Row(int runnerId, int race) const {
    auto it = rows_.find(runnerId);
    if (it == rows_.end()) return nullptr;
    for (const ExportResultRow& r : it->second)
        if (r.eday == race) return &r;
    return nullptr;
}

const std::vector<RunnerInfo>& ExportData::RunnersOfClass(const std::string& klass) {
    static const std::vector<RunnerInfo> kNone;
    auto it = runnersByClass_.find(klass);
    return it == runnersByClass_.end() ? kNone : it->second;
}

const ResultInfo* ExportData::DayResult(int runnerId, int day, bool) {
    const ExportResultRow* r = Row(runnerId, day);
    if (!r) return nullptr;
    dayRow_ = ResultInfo{r->runnerId, r->eday, r->number, r->coursenr, r->starttime, r->time, r->totaltime, 0, r->points, {}};
    return &dayRow_;
}

std::vector<ResultInfo> ExportData::AllResults(int runnerId) {
    std::vector<ResultInfo> out;
    auto it = rows_.find(runnerId);
    if (it == rows_.end()) return out;
    for (const ExportResultRow& r : it->second)
        out.push_back({r.runnerId, r.eday, r.number, r.coursenr, r.starttime, r.time, r.totaltime, 0, r.points, {}});
    return out;
}

}  // namespace orv
