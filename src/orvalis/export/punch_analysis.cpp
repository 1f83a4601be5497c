// Pair counting of the punch analysis and the reading of the runners it compares.
#include "orvalis/export/punch_analysis.h"

#include <cstdio>
#include <cstdlib>

#include "common/time_value.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"
#include "orvalis/results/report_rows.h"

namespace orv {
namespace {

std::string Line(const std::string& klass, const std::string& a, const std::string& b, const std::string& list,
                 int count, int percent) {
    return klass + " " + a + " m\xC3\xA4rkis koos " + b + "\xC2\xB4ga j\xC3\xA4rgmistes KPdes: " + list + " KPd (" +
           std::to_string(count) + ") " + std::to_string(percent) + " % rajast.";
}

// Plain times only: at kStatusUnit and above a status is set.
bool UsableTime(int t) { return t >= 0 && t < kStatusUnit; }

// The course number of the class on the race, nullopt when the class or its row is missing.
std::optional<int> ClassCourse(Database& db, const std::string& klass, int race) {
    // When the short name or the race matches several rows, the lowest class id and then the
    // lowest ClassDay id decide.
    Statement s = db.Prepare(
        "SELECT d.\"course_id\" FROM \"ClassDay\" d JOIN \"Class\" c ON c.\"id\"=d.\"class_id\" "
        "WHERE c.\"shortname\"=?1 AND d.\"eday\"=?2 ORDER BY c.\"id\", d.\"id\" LIMIT 1");
    s.Bind(1, klass).Bind(2, race);
    if (!s.Step()) return std::nullopt;
    return s.Int(0);
}

int ControlCount(Database& db, int coursenr) {
    Statement s = db.Prepare("SELECT \"kp\" FROM \"Course\" WHERE \"coursenr\"=?1 ORDER BY \"id\" LIMIT 1");
    s.Bind(1, coursenr);
    // A course that is not found counts 0 controls, and ComparePairs then writes nothing for the
    // class.
    return s.Step() ? s.Int(0) : 0;
}

std::vector<AnalysisRunner> ReadRunners(Database& db, const std::string& klass, int coursenr, int race, int kp,
                                        bool byCourse) {
    std::string cols;
    // Adds two columns per control, time then status, in control order; kp 0 leaves only the named
    // columns.
    for (int i = 1; i <= kp; ++i)
        cols += ",r.\"c_" + std::to_string(i) + "_time\",r.\"c_" + std::to_string(i) + "_status\"";
    // The time and status of each control follow the named columns.
    static constexpr ColumnList kCols{"v.\"firstname\" || ' ' || v.\"lastname\" AS name", "r.totaltime"};
    Statement s = db.Prepare("SELECT " + kCols.Sql() + cols +
                             " FROM \"Result\" r INNER JOIN \"Runner\" v ON r.\"runner_id\"=v.\"id\" WHERE r.\"eday\"=?1"
                             " AND " + (byCourse ? "r.\"coursenr\"=?2" : "r.\"class\"=?2") + " ORDER BY r.\"id\"");
    s.Bind(1, race);
    if (byCourse) s.Bind(2, coursenr);
    else s.Bind(2, klass);
    std::vector<AnalysisRunner> out;
    while (s.Step()) {
        const int64_t total = s.Int64Or(kCols["totaltime"], -1);
        // Leaves out runners with no total or with a total of 3 * kStatusUnit or more. Totals
        // below that are kept whatever their status digit.
        if (total < 0 || total >= 3 * static_cast<int64_t>(kStatusUnit)) continue;
        // The check comes before adding, so kMaxAnalysisRunners runners pass and one more throws.
        if (static_cast<int>(out.size()) >= kMaxAnalysisRunners)
            throw AnalysisError("More than " + std::to_string(kMaxAnalysisRunners) + " runners to compare in " +
                                (byCourse ? "course " + std::to_string(coursenr) : "class " + klass));
        AnalysisRunner r;
        r.name = s.Text(kCols["name"]);
        // Index 0 is unused so that control i sits at times[i]; -1 marks no usable punch.
        r.times.assign(static_cast<size_t>(kp) + 1, -1);
        for (int i = 1; i <= kp; ++i) {
            // Control i's time column follows the named columns: for i = 1 it is at Count(), and
            // its status is at Count() + 1.
            const int c = kCols.Count() + 2 * (i - 1);
            // A null status counts as 9, so only status 1 with a non-null time gives a punch.
            const int status = s.IntOr(c + 1, 9);
            if (status == 1 && !s.IsNull(c)) r.times[static_cast<size_t>(i)] = static_cast<int>(s.Int64(c));
        }
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace

std::vector<std::string> ComparePairs(const std::string& klass, const std::vector<AnalysisRunner>& runners, int kp,
                                      const AnalysisSettings& st) {
    std::vector<std::string> lines;
    if (kp <= 0) return lines;
    // Seconds are turned into hundredths, the unit of the punch times.
    const int limit = st.diffSeconds * 100;
    // An integer share of the controls: 10 controls at 75 % give 7, so a pair needs more than 7
    // close controls, that is 8.
    const int threshold = kp * st.percent / 100;
    for (size_t a = 0; a < runners.size(); ++a) {
        // Each ordered pair is checked. With absDiff, a close pair is reported both ways; without
        // it, a control counts only when a punched at or after b, within the limit.
        for (size_t b = 0; b < runners.size(); ++b) {
            if (a == b) continue;
            int count = 0;
            std::string list;
            for (int i = 1; i <= kp; ++i) {
                const int ta = runners[a].times[static_cast<size_t>(i)], tb = runners[b].times[static_cast<size_t>(i)];
                if (!UsableTime(ta) || !UsableTime(tb)) continue;
                const int d = st.absDiff ? std::abs(ta - tb) : ta - tb;
                if (d < 0 || d > limit) continue;
                ++count;
                // The listed difference is ta minus tb in whole seconds, truncated toward zero.
                list += "(" + std::to_string(i) + "KP " + std::to_string((ta - tb) / 100) + "sek) ";
            }
            // The percentage is of all kp controls, truncated: 8 of 10 gives 80.
            if (count > threshold) lines.push_back(Line(klass, runners[a].name, runners[b].name, list, count, count * 100 / kp));
        }
    }
    return lines;
}

std::vector<std::string> AnalysePunches(Database& db, const std::vector<std::string>& classes, int race,
                                        const AnalysisSettings& settings,
                                        const std::function<void(const std::string&)>& onClass) {
    std::vector<std::string> lines;
    int coursenr = 0;  // a class without a row of the race keeps the previous class's course
    for (const std::string& klass : classes) {
        // onClass is called with each class before that class is read.
        if (onClass) onClass(klass);
        if (const std::optional<int> c = ClassCourse(db, klass, race)) coursenr = *c;
        const int kp = ControlCount(db, coursenr);
        // A course with more controls than the analysis allows stops the whole run with an error.
        if (kp > kMaxAnalysisControls)
            throw AnalysisError("Course " + std::to_string(coursenr) + " has " + std::to_string(kp) +
                                " controls; the analysis compares at most " + std::to_string(kMaxAnalysisControls));
        const std::vector<AnalysisRunner> runners = ReadRunners(db, klass, coursenr, race, kp, settings.byCourse);
        for (std::string& l : ComparePairs(klass, runners, kp, settings)) lines.push_back(std::move(l));
    }
    return lines;
}

}  // namespace orv
