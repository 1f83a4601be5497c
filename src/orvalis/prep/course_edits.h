// The bulk edits and listings of the courses of one race day: replacing a control code in
// every course, setting the distance to a start, the printed course table, and the
// assignment of courses to classes ("Assign classes").
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "orvalis/db/tdm_data.h"

namespace orv {

// Every control c<k> (k ≤ kp) of the day's courses whose text equals `from` becomes `to`
// read as an integer (0 when it is not one). Returns the number of courses changed.
int ChangeControl(TdmData& data, int day, std::string_view from, std::string_view to);

// Every course of the day whose start number's text equals `startNr` gets to_start_m :=
// `distance` read as an integer (0 when it is not one). Returns the number of courses changed.
int SetDistanceToStart(TdmData& data, int day, std::string_view startNr, std::string_view distance);

// The printed course table: per course a header line and a line of its control codes.
std::vector<std::string> CourseTableLines(TdmData& data, int day);

// One row of "Assign classes": the key "coursenr/name" and the class short names.
struct CourseAssignmentRow {
    int coursenr = 0;
    std::string key;
    std::vector<std::string> classes;
};

// The rows of the day: one per course, with the classes whose class day has the course.
std::vector<CourseAssignmentRow> ReadCourseAssignment(TdmData& data, int day);
// The value text of a row: each class followed by ";".
std::string AssignmentValueText(const std::vector<std::string>& classes);
// Classes named in more than one row (each once, in order of their second appearance).
std::vector<std::string> AssignmentConflicts(const std::vector<CourseAssignmentRow>& rows);
// The warning for conflicts: "Check classe(s):" followed by each class and a blank.
std::string AssignmentConflictText(const std::vector<std::string>& classes);
// Saves the rows in one transaction: each named class gets its row's course on the day.
// Throws std::invalid_argument when a class is named twice. Returns the names of classes
// that have no class day on the day.
std::vector<std::string> SaveCourseAssignment(TdmData& data, int day, const std::vector<CourseAssignmentRow>& rows);

}  // namespace orv
