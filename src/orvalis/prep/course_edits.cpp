// Bulk course edits, the course table print lines and the course-to-class assignment.
#include "orvalis/prep/course_edits.h"

#include <charconv>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/course_import.h"

namespace orv {

namespace {

// A whole-text integer; 0 when the text is not one.
int WholeInt(std::string_view text) {
    int v = 0;
    // from_chars accepts a leading '-', so "-5" gives -5. "12a", " 12" and "" give 0.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && p == text.data() + text.size() && !text.empty() ? v : 0;
}

std::string Format(const char* fmt, const std::string& a) {
    char buf[64];
    // snprintf cuts any result longer than 63 characters.
    std::snprintf(buf, sizeof buf, fmt, a.c_str());
    return buf;
}

}  // namespace

int ChangeControl(TdmData& data, int day, std::string_view from, std::string_view to) {
    // An unreadable `to` gives 0, which clears the matched controls. All courses of the day are
    // rewritten in one transaction.
    const int value = WholeInt(to);
    int changed = 0;
    Transaction tx(data.ResultsDb());
    for (const CourseRow& before : data.ReadCourses(day)) {
        CourseRow after = before;
        for (int k = 1; k <= std::min(before.kp, kMaxControls); ++k)
            if (std::to_string(before.c[static_cast<size_t>(k)]) == from) after.c[static_cast<size_t>(k)] = value;
        // Only courses whose control array changed are written and counted.
        if (after.c != before.c) {
            data.UpdateCourse(before, after);
            ++changed;
        }
    }
    tx.Commit();
    return changed;
}

int SetDistanceToStart(TdmData& data, int day, std::string_view startNr, std::string_view distance) {
    // The distance is stored as the text of an integer, so "1,5" is stored as "0".
    const std::string value = std::to_string(WholeInt(distance));
    int changed = 0;
    Transaction tx(data.ResultsDb());
    for (const CourseRow& before : data.ReadCourses(day)) {
        if (std::to_string(before.startnr) != startNr) continue;
        CourseRow after = before;
        // Every matching course is written and counted, even when its distance was already the
        // same.
        after.to_start_m = value;
        data.UpdateCourse(before, after);
        ++changed;
    }
    tx.Commit();
    return changed;
}

std::vector<std::string> CourseTableLines(TdmData& data, int day) {
    std::vector<std::string> lines;
    for (const CourseRow& c : data.ReadCourses(day)) {
        char buf[160];
        // Widths are minimums, so longer values widen the line rather than being cut. snprintf
        // cuts the whole line only past 159 characters.
        std::snprintf(buf, sizeof buf, "%5d %1d %7s %5s %2s %4s %2s (%4s)", c.coursenr, c.eday, c.name.c_str(),
                      std::to_string(c.km).c_str(), std::to_string(c.kp).c_str(), std::to_string(c.climb).c_str(),
                      std::to_string(c.startnr).c_str(), c.to_start_m.c_str());
        lines.emplace_back(buf);
        std::string controls = "     ";
        for (int k = 1; k <= std::min(c.kp, kMaxControls); ++k) {
            const int code = c.c[static_cast<size_t>(k)];
            // Codes of 0 are left out, so the line may show fewer codes than kp.
            if (code != 0) controls += Format(" %3s", std::to_string(code));
        }
        lines.push_back(controls);
    }
    return lines;
}

std::vector<CourseAssignmentRow> ReadCourseAssignment(TdmData& data, int day) {
    std::vector<CourseAssignmentRow> rows;
    // The class day's course_id is compared with the course's coursenr, not its row id. The
    // statement is prepared once, then reset and rebound for each course.
    Statement classes = data.ResultsDb().Prepare(
        "SELECT c.\"shortname\" FROM \"Class\" c JOIN \"ClassDay\" d ON d.\"class_id\"=c.\"id\" "
        "WHERE d.\"eday\"=?1 AND d.\"course_id\"=?2 ORDER BY c.\"id\"");
    for (const CourseRow& c : data.ReadCourses(day)) {
        CourseAssignmentRow row;
        row.coursenr = c.coursenr;
        // For example, course 1003 named "A" gets the key "1003/A".
        row.key = std::to_string(c.coursenr) + "/" + c.name;
        classes.Reset(true);
        classes.Bind(1, day).Bind(2, c.coursenr);
        while (classes.Step()) row.classes.push_back(classes.Text(0));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string AssignmentValueText(const std::vector<std::string>& classes) {
    std::string text;
    for (const std::string& c : classes) text += c + ";";
    return text;
}

std::vector<std::string> AssignmentConflicts(const std::vector<CourseAssignmentRow>& rows) {
    std::set<std::string> seen, reported;
    std::vector<std::string> out;
    for (const CourseAssignmentRow& r : rows)
        for (const std::string& c : r.classes) {
            // seen holds every class met so far. reported lets each conflict appear once, at its
            // second appearance. Rows {A,B}, {B}, {B,C} give {B}, and a class named twice within
            // one row also counts.
            if (!seen.insert(c).second && reported.insert(c).second) out.push_back(c);
        }
    return out;
}

std::string AssignmentConflictText(const std::vector<std::string>& classes) {
    std::string text = "Check classe(s):";
    for (const std::string& c : classes) text += c + " ";
    return text;
}

std::vector<std::string> SaveCourseAssignment(TdmData& data, int day, const std::vector<CourseAssignmentRow>& rows) {
    const std::vector<std::string> conflicts = AssignmentConflicts(rows);
    // Conflicts are checked before the transaction, so a conflict writes nothing.
    if (!conflicts.empty()) throw std::invalid_argument(AssignmentConflictText(conflicts));
    std::vector<std::string> missing;
    Transaction tx(data.ResultsDb());
    for (const CourseAssignmentRow& r : rows)
        for (const std::string& c : r.classes)
            if (!AssignClassCourse(data, c, day, r.coursenr)) missing.push_back(c);
    tx.Commit();
    return missing;
}

}  // namespace orv
