// One-pass reading of the event for the exports.
#include "orvalis/export/export_data.h"

#include <algorithm>
#include <optional>

#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"
#include "orvalis/results/report_rows.h"

namespace orv {
namespace {

// Copies only the fields RunnerInfo carries; birthday and sex stay behind, and class_ becomes
// klass.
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

// The row as the result lists read it (no penalty, no split columns).
ResultInfo InfoOf(const ExportResultRow& r) {
    // The fields in ResultInfo's order, with the penalty as 0 and an empty split list.
    return {r.runnerId, r.eday, r.number, r.coursenr, r.starttime, r.time, r.totaltime, 0, r.points, {}};
}

// Appends the split triples of a row read from column first on, up to the first unused slot
// (status 0 or 9); false when every triple read was in use, so that more may follow.
bool AppendSplitColumns(const Statement& s, int first, int triples, std::vector<SplitEntry>& out) {
    for (int n = 0; n < triples; ++n) {
        const int c = first + 3 * n;
        // A NULL status reads as 9, so a NULL slot ends the row like an unused one. For example,
        // statuses 1, 1, 0 append two entries and return true.
        const int status = s.IntOr(c + 2, 9);
        if (status == 0 || status == 9) return true;
        // A NULL second value is kept as -1, while the first value is read as it is.
        out.push_back({s.Int(c), s.IntOr(c + 1, -1), status});
    }
    return false;
}

// The runners by number, then id, with the columns the exports write (the rest stay empty).
std::vector<RunnerRow> ReadRunners(Database& db) {
    static constexpr ColumnList kCols{"id", "number", "firstname", "lastname", "codenr", "codestr", "chipnr",
                                      "birthday", "class", "club", "country", "sex", "organization", "resultlevel"};
    Statement s = db.Prepare("SELECT " + kCols.Sql() + " FROM \"Runner\" ORDER BY \"number\",\"id\"");
    std::vector<RunnerRow> out;
    Statement count = db.Prepare("SELECT count(*) FROM \"Runner\"");
    // The count only sizes the reservation; if it yields no row, the vector just grows as rows
    // come.
    if (count.Step()) out.reserve(static_cast<size_t>(count.Int64(0)));
    while (s.Step()) {
        RunnerRow& r = out.emplace_back();
        r.id = s.Int(kCols["id"]);
        r.number = s.Int(kCols["number"]);
        r.firstname = s.Text(kCols["firstname"]);
        r.lastname = s.Text(kCols["lastname"]);
        r.codenr = s.Int(kCols["codenr"]);
        r.codestr = s.Text(kCols["codestr"]);
        r.chipnr = s.Text(kCols["chipnr"]);
        r.birthday = s.DateAt(kCols["birthday"]);
        r.class_ = s.Text(kCols["class"]);
        r.club = s.Text(kCols["club"]);
        r.country = s.Text(kCols["country"]);
        r.sex = s.Text(kCols["sex"]);
        r.organization = s.Text(kCols["organization"]);
        r.resultlevel = s.Int(kCols["resultlevel"]);
    }
    return out;
}

}  // namespace

// The order is needed: LoadResults reads courses_ for the widest course, uses runners_ and events_
// to reserve rows_, and fills slots that the runner loop has already sized.
ExportData::ExportData(TdmData& tdm) {
    events_ = tdm.ReadEvents();
    std::sort(events_.begin(), events_.end(), [](const EventRow& a, const EventRow& b) { return a.eday < b.eday; });
    classes_ = tdm.ReadClasses();
    for (const ClassRow& c : classes_)
        for (const ClassDayRow& d : tdm.ReadClassDays(c.id)) classCourse_.try_emplace({c.id, d.eday}, d.course_id);
    courses_ = tdm.ReadCourses();
    for (size_t i = 0; i < courses_.size(); ++i) courseIndex_.try_emplace(courses_[i].coursenr, i);
    runners_ = ReadRunners(tdm.ResultsDb());
    int maxId = 0;
    for (const RunnerRow& r : runners_) maxId = std::max(maxId, r.id);
    // The array is used only when ids are not too sparse. With 500 runners the bound is 3024, so a
    // highest id of 2500 gives 2501 array slots, while 5000 sends every id to the hash table.
    // Negative ids always go there.
    if (static_cast<size_t>(maxId) <= 4 * runners_.size() + 1024) denseSlots_.resize(static_cast<size_t>(maxId) + 1);
    for (size_t i = 0; i < runners_.size(); ++i) {
        SlotFor(runners_[i].id).runner = i;
        // Keyed by class text, so the map keeps classes in name order; within a class, runners
        // stay in number, then id, order.
        runnersByClass_[runners_[i].class_].push_back(InfoOf(runners_[i]));
    }
    LoadResults(tdm.ResultsDb());
}

void ExportData::LoadResults(Database& db) {
    // A row holds 110 split triples, of which a course's controls and a few extra punches are
    // used: the pass reads that many, and the rare row that fills them all has the rest read by
    // its id.
    int maxControls = 0;
    for (const CourseRow& c : courses_) maxControls = std::max(maxControls, c.kp);
    // Two extra triples beyond the longest course's control count: a longest course of 12 controls
    // reads 14 triples per row in the main pass.
    const int triples = std::min(kMaxSplits, maxControls + 2);
    static constexpr ColumnList kCols{"id", "runner_id", "eday", "number", "coursenr", "starttime", "finishtime",
                                      "time", "totaltime", "place", "points"};
    Statement s = db.Prepare("SELECT " + kCols.Sql() + SplitColumnList(1, triples) + " FROM \"Result\" ORDER BY \"id\"");
    std::optional<Statement> rest;
    std::vector<std::pair<size_t, size_t>> spans;  // each row's split columns in splits_: first, count
    rows_.reserve(runners_.size() * events_.size());
    while (s.Step()) {
        ExportResultRow& r = rows_.emplace_back();
        r.runnerId = s.Int(kCols["runner_id"]);
        r.eday = s.Int(kCols["eday"]);
        r.number = s.Int(kCols["number"]);
        r.coursenr = s.Int(kCols["coursenr"]);
        r.starttime = s.IntOr(kCols["starttime"], -1);
        r.finishtime = s.IntOr(kCols["finishtime"], -1);
        r.time = s.IntOr(kCols["time"], -1);
        r.totaltime = s.IntOr(kCols["totaltime"], -1);
        r.place = s.IntOr(kCols["place"], -1);
        r.points = s.Int(kCols["points"]);
        const size_t first = splits_.size();
        // All triples read were in use and the row holds more than were read, so the rest are
        // fetched by the row's id. The statement is prepared once, on the first such row, and
        // reset and rebound for each later one.
        if (!AppendSplitColumns(s, kCols.Count(), triples, splits_) && triples < kMaxSplits) {
            if (!rest)
                rest.emplace(db.Prepare("SELECT 0" + SplitColumnList(triples + 1, kMaxSplits) +
                                        " FROM \"Result\" WHERE \"id\"=?1"));  // the splits from column 1 on
            rest->Reset(true);
            rest->Bind(1, s.Int64(kCols["id"]));
            // Column 0 of this statement is the constant 0, so its split triples start at column
            // 1.
            if (rest->Step()) AppendSplitColumns(*rest, 1, kMaxSplits - triples, splits_);
        }
        // Offsets rather than pointers are recorded, because splits_ may reallocate while it
        // grows; the spans are built only after reading ends.
        spans.emplace_back(first, splits_.size() - first);
    }
    // By runner and race, the first by id of a runner and race kept.
    std::vector<size_t> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Rows arrive ordered by id, and the stable sort keeps that order among rows of the same
    // runner and race. The first of each such group is therefore the lowest id.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return rows_[a].runnerId != rows_[b].runnerId ? rows_[a].runnerId < rows_[b].runnerId
                                                      : rows_[a].eday < rows_[b].eday;
    });
    std::vector<ExportResultRow> sorted;
    sorted.reserve(rows_.size());
    for (size_t i : order) {
        ExportResultRow r = rows_[i];
        // Equal keys are adjacent after the sort, so comparing with the last kept row drops every
        // later duplicate.
        if (!sorted.empty() && sorted.back().runnerId == r.runnerId && sorted.back().eday == r.eday) continue;
        r.columns = std::span<const SplitEntry>(splits_.data() + spans[i].first, spans[i].second);
        // A result whose runner id has no Runner row still gets a slot, with runner left at
        // SIZE_MAX. Because rows come grouped by runner, firstRow plus rowCount covers a
        // contiguous run.
        RunnerSlot& slot = SlotFor(r.runnerId);
        if (slot.rowCount == 0) slot.firstRow = sorted.size();
        ++slot.rowCount;
        sorted.push_back(r);
    }
    // The spans indexed the unsorted rows, and each kept row already has its own span into
    // splits_.
    rows_ = std::move(sorted);
}

const EventRow* ExportData::Event(int race) const {
    // A linear search that returns the first row for that race, in eday order.
    for (const EventRow& e : events_)
        if (e.eday == race) return &e;
    return nullptr;
}

int ExportData::ZeroTime(int race) const {
    const EventRow* e = Event(race);
    // With no row, or no time in the row, the result is 0; otherwise the stored time is multiplied
    // by 100, so 36000 gives 3600000.
    return e && e->etime ? *e->etime * 100 : 0;
}

const ClassRow* ExportData::Class(const std::string& shortname) const {
    for (const ClassRow& c : classes_)
        if (c.shortname == shortname) return &c;
    return nullptr;
}

std::vector<std::string> ExportData::AllRunnerClasses() const {
    std::vector<std::string> out;
    // Class-table names come first, without duplicates; runner classes not already listed follow
    // in map order, which is by name.
    for (const ClassRow& c : classes_)
        if (std::find(out.begin(), out.end(), c.shortname) == out.end()) out.push_back(c.shortname);
    for (const auto& [klass, list] : runnersByClass_)
        if (std::find(out.begin(), out.end(), klass) == out.end()) out.push_back(klass);
    return out;
}

int ExportData::ClassCourse(int classId, int race) const {
    auto it = classCourse_.find({classId, race});
    // 0 when the class has no class-day row for that race.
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
    // courseIndex_ holds the first course in courses_ with that number, so a number reused on
    // another race finds only that first one.
    return it == courseIndex_.end() ? nullptr : &courses_[it->second];
}

std::vector<const CourseRow*> ExportData::CoursesOfRace(int race) const {
    std::vector<const CourseRow*> out;
    for (const CourseRow& c : courses_)
        if (c.eday == race) out.push_back(&c);
    return out;
}

const ExportData::RunnerSlot* ExportData::Slot(int id) const {
    // An id within the array always yields a slot, possibly empty (runner SIZE_MAX, no rows).
    // Other ids are looked up in the hash table, and nullptr means the id was never seen.
    if (id >= 0 && static_cast<size_t>(id) < denseSlots_.size()) return &denseSlots_[static_cast<size_t>(id)];
    auto it = otherSlots_.find(id);
    return it == otherSlots_.end() ? nullptr : &it->second;
}

ExportData::RunnerSlot& ExportData::SlotFor(int id) {
    if (id >= 0 && static_cast<size_t>(id) < denseSlots_.size()) return denseSlots_[static_cast<size_t>(id)];
    // Inserts an empty slot for an unseen id; it is called only while the data is built.
    return otherSlots_[id];
}

const RunnerRow* ExportData::Runner(int id) const {
    const RunnerSlot* slot = Slot(id);
    // SIZE_MAX marks a slot filled only by result rows.
    return slot && slot->runner != SIZE_MAX ? &runners_[slot->runner] : nullptr;
}

std::span<const ExportResultRow> ExportData::RowsOf(int runnerId) const {
    const RunnerSlot* slot = Slot(runnerId);
    if (!slot) return {};
    // An empty slot has firstRow 0 and rowCount 0, so it gives an empty span.
    return std::span<const ExportResultRow>(rows_).subspan(slot->firstRow, slot->rowCount);
}

const ExportResultRow* ExportData::RowOfRace(std::span<const ExportResultRow> rows, int race) {
    for (const ExportResultRow& r : rows)
        if (r.eday == race) return &r;
    return nullptr;
}

const std::vector<RunnerInfo>& ExportData::RunnersOfClass(const std::string& klass) {
    // A static empty list, so an unknown class still gets a reference that stays valid.
    static const std::vector<RunnerInfo> kNone;
    auto it = runnersByClass_.find(klass);
    return it == runnersByClass_.end() ? kNone : it->second;
}

// withSplits is not used. The row is converted into the member dayRow_, so the pointer stays valid
// only until the next call, and this is the one call that writes.
const ResultInfo* ExportData::DayResult(int runnerId, int day, bool) {
    const ExportResultRow* r = Row(runnerId, day);
    if (!r) return nullptr;
    dayRow_ = InfoOf(*r);
    return &dayRow_;
}

std::vector<ResultInfo> ExportData::AllResults(int runnerId) {
    std::vector<ResultInfo> out;
    // One entry per kept row of the runner, in race order.
    for (const ExportResultRow& r : RowsOf(runnerId)) out.push_back(InfoOf(r));
    return out;
}

}  // namespace orv
