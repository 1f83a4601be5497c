// The start-list checks.
#include "orvalis/prep/start_check.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "common/clock_text.h"
#include "common/result_arith.h"
#include "common/text_case.h"
#include "common/text_trim.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"
#include "orvalis/prep/draw.h"
#include "orvalis/prep/start_days.h"

namespace orv {

namespace {

// One result row of the day. `start` is in hundredths relative to the day's zero time, and a
// negative value means no start time. A course of 0 means none is known.
struct Starter {
    std::string cls, name, club, chip;
    int number = 0;
    int start = -1;
    int course = 0;
};

// `firstStart` is the classday start converted to hundredths (0 when none is set). `interval`
// stays in seconds, and Windows scales it. `course` is the classday's course_id.
struct PlannedClass {
    int firstStart = 0;
    int interval = 0;
    int course = 0;
};

std::string Upper(std::string s) {
    // Casting to unsigned char keeps bytes above 127 from reaching toupper as negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The constructor loads the day's planned classes, courses and starters. Run then executes the
// four checks over this shared state and moves the findings out, so each Checker serves one Run.
class Checker {
public:
    Checker(TdmData& data, int day) : zero_(data.ZeroTime(day, true)) {
        static constexpr ColumnList kClassCols{"c.shortname", "d.starttime", "d.interval", "d.course_id"};
        Statement cd = data.ResultsDb().Prepare(
            "SELECT " + kClassCols.Sql() + " FROM class c JOIN classday d "
            "ON d.class_id=c.id WHERE d.eday=?1 ORDER BY d.id");
        cd.Bind(1, day);
        while (cd.Step()) {
            const std::optional<int> s = cd.TimeAt(kClassCols["starttime"]);
            // emplace keeps the first classday per class name in id order, so a later row for the
            // same class is ignored.
            planned_.emplace(cd.Text(kClassCols["shortname"]),
                             PlannedClass{s ? *s * 100 : 0, cd.Int(kClassCols["interval"]), cd.Int(kClassCols["course_id"])});
        }
        // Each coursenr maps to the pair (start number, c[1] when the course has controls, else
        // 0). SameMinute groups classes by this pair.
        for (const CourseRow& c : data.ReadCourses(day)) courses_[c.coursenr] = {c.startnr, c.kp > 0 ? c.c[1] : 0};
        static constexpr ColumnList kStarterCols{"r.class", "c.firstname || ' ' || c.lastname AS name", "c.club",
                                                 "c.chipnr", "c.number", "r.starttime", "r.coursenr", "r.status",
                                                 "c.startdays"};
        Statement r = data.ResultsDb().Prepare(
            "SELECT " + kStarterCols.Sql() + " FROM result r JOIN runner c ON c.id=r.runner_id WHERE r.eday=?1 "
            "ORDER BY r.class, r.starttime, r.id");
        r.Bind(1, day);
        while (r.Step()) {
            constexpr const auto& c = kStarterCols;
            // Starters marked did-not-start, those not starting this day per `startdays`, and
            // those at or past kDidNotStart are not checked at all.
            if (r.Int(c["status"]) == kStatusDidNotStart || !StartsOnDay(r.Text(c["startdays"]), day)) continue;
            const int64_t start = r.Int64(c["starttime"]);
            if (start >= kDidNotStart) continue;
            Starter s{r.Text(c["class"]),        r.Text(c["name"]), r.Text(c["club"]),
                      Trim(r.Text(c["chipnr"])), r.Int(c["number"]), static_cast<int>(start),
                      r.Int(c["coursenr"])};
            // A result row without a course takes its class's planned course.
            if (s.course == 0) {
                auto p = planned_.find(s.cls);
                if (p != planned_.end()) s.course = p->second.course;
            }
            starters_.push_back(std::move(s));
        }
    }

    // The checks run in enumeration order, which is what groups the findings by kind.
    std::vector<StartFinding> Run() {
        ClubsInARow();
        SameMinute();
        Windows();
        Duplicates();
        return std::move(out_);
    }

private:
    std::string Clock(int start) const { return TimeToClockStr(AddTimes(zero_, start), 0); }
    void Add(StartFindingKind k, std::string text) { out_.push_back({k, std::move(text)}); }

    // Starters by class in start order (the query's order), those without a start left out.
    std::map<std::string, std::vector<const Starter*>> ByClass() const {
        std::map<std::string, std::vector<const Starter*>> m;
        for (const Starter& s : starters_)
            if (s.start >= 0) m[s.cls].push_back(&s);
        return m;
    }

    // Consecutive starters in a class from the same non-empty club (case ignored) are reported.
    // Equal start times are not reported, since b must start strictly later.
    void ClubsInARow() {
        for (const auto& [cls, list] : ByClass())
            for (size_t i = 0; i + 1 < list.size(); ++i) {
                const Starter& a = *list[i];
                const Starter& b = *list[i + 1];
                if (a.club.empty() || !EqualsNoCase(a.club, b.club) || b.start <= a.start) continue;
                Add(StartFindingKind::ClubInARow, cls + ": " + a.name + " and " + b.name + " of " + a.club +
                                                      " start one after the other (" + Clock(a.start) + ", " +
                                                      Clock(b.start) + ")");
            }
    }

    void SameMinute() {
        // Minutes with starters per class, classes grouped by start place and first control.
        std::map<std::pair<int, int>, std::map<std::string, std::set<int>>> groups;
        for (const Starter& s : starters_) {
            auto c = courses_.find(s.course);
            if (s.start < 0 || c == courses_.end()) continue;
            // 6000 hundredths make one minute, so a start of 123456 falls in minute 20. Each class
            // keeps the set of minutes it has starters in.
            groups[c->second][s.cls].insert(s.start / 6000);
        }
        // Each pair of classes in one group is compared once, in name order. The earliest shared
        // minute is named, and any further shared minutes are only counted.
        for (const auto& [place, classes] : groups)
            for (auto a = classes.begin(); a != classes.end(); ++a)
                for (auto b = std::next(a); b != classes.end(); ++b) {
                    std::vector<int> common;
                    std::set_intersection(a->second.begin(), a->second.end(), b->second.begin(), b->second.end(),
                                          std::back_inserter(common));
                    if (common.empty()) continue;
                    std::string text = a->first + " and " + b->first + " (start " + std::to_string(place.first) +
                                       ", first control " + std::to_string(place.second) +
                                       ") have starters in the same minute " + Clock(common.front() * 6000).substr(0, 5);
                    if (common.size() > 1) text += " and " + std::to_string(common.size() - 1) + " more";
                    Add(StartFindingKind::SameMinute, text);
                }
    }

    void Windows() {
        std::map<std::string, int> counts;
        for (const Starter& s : starters_) ++counts[s.cls];
        for (const Starter& s : starters_) {
            if (s.start < 0) {
                Add(StartFindingKind::NoStartTime, s.cls + ": " + s.name + " has no start time");
                continue;
            }
            auto p = planned_.find(s.cls);
            if (p == planned_.end()) continue;
            const int64_t first = p->second.firstStart;
            // The window runs from the first start to the first start plus (starters − 1) ×
            // interval. For example, first 0, 10 starters and a 60 s interval give a last start of
            // 54000. The count includes starters without a start time.
            const int64_t last = first + static_cast<int64_t>(std::max(counts[s.cls] - 1, 0)) * p->second.interval * 100;
            // Both ends of the window are allowed.
            if (s.start < first || s.start > last)
                Add(StartFindingKind::OutsideWindow, s.cls + ": " + s.name + " starts at " + Clock(s.start) +
                                                         ", outside the planned " + Clock(static_cast<int>(first)) +
                                                         "-" + Clock(static_cast<int>(last)));
        }
    }

    void Duplicates() {
        std::map<std::string, std::vector<const Starter*>> chips;
        std::map<int, std::vector<const Starter*>> numbers;
        for (const Starter& s : starters_) {
            // An empty chip, "0" and "RENT" in any case are not compared. Chips are compared after
            // trimming and with case.
            if (!s.chip.empty() && s.chip != "0" && Upper(s.chip) != "RENT") chips[s.chip].push_back(&s);
            // Bibs of 0 or below are not compared.
            if (s.number > 0) numbers[s.number].push_back(&s);
        }
        auto names = [](const std::vector<const Starter*>& list) {
            std::string t;
            for (const Starter* s : list) t += (t.empty() ? "" : ", ") + s->name + " (" + s->cls + ")";
            return t;
        };
        for (const auto& [chip, list] : chips)
            if (list.size() > 1)
                Add(StartFindingKind::DuplicateChip,
                    "chip " + chip + " is carried by " + std::to_string(list.size()) + " starters: " + names(list));
        for (const auto& [number, list] : numbers)
            if (list.size() > 1)
                Add(StartFindingKind::DuplicateNumber, "number " + std::to_string(number) + " is worn by " +
                                                           std::to_string(list.size()) + " starters: " + names(list));
    }

    int zero_;
    std::map<std::string, PlannedClass> planned_;
    std::map<int, std::pair<int, int>> courses_;
    std::vector<Starter> starters_;
    std::vector<StartFinding> out_;
};

}  // namespace

// A fresh Checker per call reloads the day, so each call reflects the current data.
std::vector<StartFinding> CheckStarts(TdmData& data, int day) { return Checker(data, day).Run(); }

}  // namespace orv
