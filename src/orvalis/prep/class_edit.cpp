// Class editing through the record rules, and the class table's text.
#include "orvalis/prep/class_edit.h"

#include "orvalis/db/row_values.h"
#include "orvalis/db/schema.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"

namespace orv {

namespace {

// A code of only blanks counts as empty. The length test compares the code with its column-fitted
// copy, so any shortening by FitToColumn means the code is too long. The code is returned
// unchanged.
std::string CheckedCode(const std::string& code) {
    if (code.empty() || code.find_first_not_of(' ') == std::string::npos) throw ClassEditError("a class needs a code");
    if (FitToColumn(*TableByName("Class").Find("shortname"), code) != code)
        throw ClassEditError("the class code \"" + code + "\" is longer than 10 characters");
    if (code.find('"') != std::string::npos) throw ClassEditError("a class code cannot hold \"");
    return code;
}

// Runners are counted by class code, not class id. When the count query returns no row, the result
// is 0.
int RunnersIn(TdmData& data, const std::string& code) {
    Statement s = data.ResultsDb().Prepare("SELECT COUNT(*) FROM \"Runner\" WHERE \"class\"=?1");
    s.Bind(1, code);
    return s.Step() ? s.Int(0) : 0;
}

void ApplyClassFields(ClassRow& c, const ClassChange& change) {
    // A name that is too long is cut to the column silently; a code that is too long is refused
    // instead.
    if (change.name) c.name = FitToColumn(*TableByName("Class").Find("name"), *change.name);
    if (change.sex) {
        if (*change.sex != "M" && *change.sex != "F" && *change.sex != "-")
            throw ClassEditError("the sex of a class is M, F or -, not \"" + *change.sex + "\"");
        c.sex = *change.sex;
    }
    // Birth years are taken as given, without a range or order check.
    if (change.fromYear) c.fryear = *change.fromYear;
    if (change.toYear) c.toyear = *change.toYear;
}

void ApplyRaceSettings(TdmData& data, const ClassRow& c, const ClassChange& change, int race) {
    // Returns before reading the class day when no race setting is given. So a class without a row
    // for the race is only an error when a course, start or interval is asked for.
    if (!change.course && !change.firstStart && !change.interval) return;
    const std::optional<ClassDayRow> before = data.FindClassDay(c.id, race);
    if (!before) throw ClassEditError("class " + c.shortname + " has no row for race " + std::to_string(race));
    ClassDayRow after = *before;
    if (change.course) {
        // Course 0 clears the course without a lookup. Any other number must name a course whose
        // eday is this race.
        if (*change.course != 0) {
            const std::optional<CourseRow> course = data.FindCourse(*change.course);
            if (!course || course->eday != race)
                throw ClassEditError("race " + std::to_string(race) + " has no course " + std::to_string(*change.course));
        }
        after.course_id = *change.course;
    }
    if (change.firstStart) after.starttime = *change.firstStart;
    if (change.interval) {
        if (*change.interval < 0) throw ClassEditError("a start interval cannot be negative");
        after.interval = *change.interval;
    }
    // Both the old and the new row are handed to UpdateClassDay.
    data.UpdateClassDay(*before, after);
}

ClassRow Existing(TdmData& data, const std::string& code) {
    std::optional<ClassRow> c = data.FindClass(code);
    if (!c) throw ClassEditError("the event has no class " + code + " (orvalis-cli classes list shows the classes)");
    return *c;
}

}  // namespace

ClassRow AddClass(TdmData& data, const std::string& code, const ClassChange& change, int race) {
    // CheckedCode throws for a bad code; its return value is not needed here.
    CheckedCode(code);
    if (data.FindClass(code)) throw ClassEditError("the event already has a class " + code);
    ClassRow c;
    c.shortname = code;
    c.name = code;
    c.sex = "-";
    // Fields not given keep the defaults just set: name equal to the code, sex "-".
    ApplyClassFields(c, change);
    Transaction tx(data.ResultsDb());
    data.InsertClass(c);
    // This runs after InsertClass, inside the transaction and before Commit. A refused course or
    // interval therefore throws with the transaction uncommitted.
    ApplyRaceSettings(data, c, change, race);
    tx.Commit();
    return c;
}

void ChangeClass(TdmData& data, const std::string& code, const ClassChange& change, int race) {
    // All the field and code checks below run before the transaction starts.
    const ClassRow before = Existing(data, code);
    ClassRow after = before;
    ApplyClassFields(after, change);
    if (change.code && *change.code != code) {
        CheckedCode(*change.code);
        if (data.FindClass(*change.code)) throw ClassEditError("the event already has a class " + *change.code);
        after.shortname = *change.code;
    }
    Transaction tx(data.ResultsDb());
    // The class row is written only when its values actually differ.
    if (!(ValuesOf(after) == ValuesOf(before))) data.UpdateClass(before, after);
    // The runners follow their class to its new code, with their results.
    if (after.shortname != before.shortname)
        for (const RunnerRow& r : data.ReadRunners())
            if (r.class_ == before.shortname) {
                // Each runner of the old code is rewritten one at a time through UpdateRunner,
                // inside the same transaction as the class change.
                RunnerRow moved = r;
                moved.class_ = after.shortname;
                data.UpdateRunner(r, moved);
            }
    // after keeps before's id, so the race settings apply to the same class day.
    ApplyRaceSettings(data, after, change, race);
    tx.Commit();
}

void RemoveClass(TdmData& data, const std::string& code) {
    const ClassRow c = Existing(data, code);
    // The count is by the old code, and the error message uses singular or plural to match it.
    if (const int n = RunnersIn(data, code); n > 0)
        throw ClassEditError("class " + code + " still has " + std::to_string(n) +
                             (n == 1 ? " runner" : " runners") + ": move them to another class first");
    data.DeleteClass(c);
}

std::vector<std::string> ClassTableLines(TdmData& data, int race) {
    std::vector<std::string> out;
    for (const ClassRow& c : data.ReadClasses()) {
        // An empty sex prints as "-".
        std::string line = c.shortname + "  \"" + c.name + "\"  sex " + (c.sex.empty() ? "-" : c.sex);
        // Years are shown when either is nonzero, for example "years 0-2005".
        if (c.fryear != 0 || c.toyear != 0) line += "  years " + std::to_string(c.fryear) + "-" + std::to_string(c.toyear);
        // Course, first start and interval appear only when the class has a class day for the
        // race. A missing course or first start prints as "-".
        if (const std::optional<ClassDayRow> d = data.FindClassDay(c.id, race)) {
            line += "  course " + (d->course_id != 0 ? std::to_string(d->course_id) : std::string("-"));
            line += "  first start " + (d->starttime ? FormatTimeOfDay(*d->starttime) : std::string("-"));
            line += "  interval " + std::to_string(d->interval) + " s";
        }
        line += "  runners " + std::to_string(RunnersIn(data, c.shortname));
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace orv
