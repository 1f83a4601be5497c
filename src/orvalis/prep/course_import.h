// Reading course files into plain course records and saving them into the courses of a race
// day: the OCAD text export (one course per line), IOF XML 2.0.3 CourseData and IOF XML 3.0
// CourseData. A file is read completely and checked before anything is saved; the save runs
// in one transaction, so a bad file changes nothing.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "orvalis/db/tdm_data.h"

namespace orv {

// A course file that cannot be imported; the message names the course and what is wrong.
class CourseImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class CourseFileFormat { OcadText, Iof2, Iof3 };

struct ImportedCourse {
    int number = 0;  // per-day number: the course number becomes day × 1000 + number
    std::string name;
    std::optional<int64_t> km;
    std::optional<int> climb;
    std::optional<int> startnr;
    std::vector<int> controls;  // codes in running order
    std::vector<int> legs;      // legs[k] is the leg to control k+1; legs[controls.size()] the finish leg
    std::vector<std::string> classes;  // class short names the file assigns the course to
};

// Parsers: throw CourseImportError for a file that is not of the format, has no course,
// more than 105 controls in a course, a control code that is not a positive number, or a
// negative length. XML documents are never given external entities or entity declarations.
// The text file is UTF-8 (with or without a byte order mark) or 8-bit text in codePage.
std::vector<ImportedCourse> ParseOcadText(std::string_view text, const std::string& codePage = kDefaultCodePage);
std::vector<ImportedCourse> ParseIofCourseData2(std::string_view xml);
std::vector<ImportedCourse> ParseIofCourseData3(std::string_view xml);
std::vector<ImportedCourse> ParseCourseFile(CourseFileFormat format, std::string_view content,
                                            const std::string& codePage = kDefaultCodePage);

struct CourseImportReport {
    int courses = 0;                     // courses written
    int assigned = 0;                    // class days that got a course
    std::vector<std::string> unmatched;  // class names without a class (day) to assign to
};

// Saves the parsed courses into the given day in one transaction. The text import finds an
// existing course by name and clears nothing; the XML imports find it by number and clear
// the controls and legs past the new course's end. With assignClasses, each named class's
// class day of that day gets the course.
CourseImportReport SaveImportedCourses(TdmData& data, int day, CourseFileFormat format,
                                       const std::vector<ImportedCourse>& courses, bool assignClasses);

// The text shown after an import when classes could not be assigned:
// "No classes in class list :" followed by the names, each followed by ";".
std::string UnmatchedClassesText(const std::vector<std::string>& names);

// The class-day assignment: the class with this short name gets `coursenr` on `day`; false
// when the class or its class day is missing.
bool AssignClassCourse(TdmData& data, std::string_view shortname, int day, int coursenr);

}  // namespace orv
