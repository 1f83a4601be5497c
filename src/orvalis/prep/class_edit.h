// Classes without the window: adding, changing and removing a class with its course and start
// settings of a race, through the data module's record rules (a new class gets its class
// days; a new code moves the class's runners and their results; a class that still has runners
// is not removed), and the class table as text lines.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvalis/db/tdm_data.h"

namespace orv {

// Refused: a code that is taken or too long, an unknown class or course, a class with runners.
class ClassEditError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What to set; what is not given stays. The course and start settings apply to one race.
struct ClassChange {
    std::optional<std::string> code;  // a new code (change only)
    std::optional<std::string> name, sex;
    std::optional<int> fromYear, toYear;
    std::optional<int> course;      // a Course.coursenr of the race, 0 for none
    std::optional<int> firstStart;  // seconds after midnight
    std::optional<int> interval;    // seconds
};

// Adds the class; its code must be new. Throws ClassEditError, DbError.
ClassRow AddClass(TdmData& data, const std::string& code, const ClassChange& change, int race);
// Changes the class of that code. Throws ClassEditError, DbError.
void ChangeClass(TdmData& data, const std::string& code, const ClassChange& change, int race);
// Removes a class without runners. Throws ClassEditError, DbError.
void RemoveClass(TdmData& data, const std::string& code);

// One line per class in id order: code, name, sex, birth years and, for the race, course,
// first start, interval and the number of runners.
std::vector<std::string> ClassTableLines(TdmData& data, int race);

}  // namespace orv
