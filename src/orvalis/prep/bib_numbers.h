// Bib numbers from the numbers list "numbers.txt" of the event directory: one number per line
// in the order of handing out, a used line marked by a leading "*". Runners are numbered by
// class (start order of race 1), by course, by club or name (club, class, last name) or by
// start group; a runner that already has a number keeps it and uses no line.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "orvalis/db/tdm_data.h"
#include "orvalis/prep/list_file.h"

namespace orv {

inline constexpr const char* kNumbersFileName = "numbers.txt";
inline constexpr const char* kNumbersEmptyMessage = "Wrong number on number list is empty";

enum class NumberOrder { Class, Course, Club, Name, Group };

// Asks for the number to start with, given a label ("Class=M21", "Number for Course #=3");
// nullopt continues with the next free line of the list.
using AskFirstNumber = std::function<std::optional<int>(const std::string& label)>;

struct NumbersOutcome {
    int assigned = 0;
    // kNumbersEmptyMessage when the first number is not a free line or a runner found no line left.
    std::string error;
};

// The first line of the list that is not used and holds a number; -1 when none.
int FirstFreeLine(const ListFile& list);
// The line of an unused number; -1 when the number is not a free line of the list.
int LineOfNumber(const ListFile& list, int number);

// Assigns numbers in the given order, starting at firstNumber (Club, Name, Group), at the
// number asked per class of `classes` (Class) or per course (Course). Marks the used lines
// in `list`; the caller saves it in every case.
NumbersOutcome AssignNumbers(TdmData& data, ListFile& list, NumberOrder order, int firstNumber,
                             const std::vector<std::string>& classes, const AskFirstNumber& ask);

// The numbers from..to, one per line: a new numbers list.
ListFile MakeNumbersList(int from, int to);

}  // namespace orv
