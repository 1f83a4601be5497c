// One output of the race (a list, the live answers, a board, the stored rows …) compared with the expectation:
// what the output shows of each runner (seen rows) against what the race was, with the first differences kept.
#pragma once
#include <string>
#include <vector>

#include "orvalis/rehearsal/expectation.h"

namespace orv::rehearsal {

// A runner as an output shows him.
struct SeenRow {
    std::string key;        // start number as text, or (boards) the name as shown
    std::string className;
    std::string place;      // "" for none; "2" for "2."
    std::string result;     // ResultKey form: "0:41:05" or a status word
};

struct OutputCheck {
    std::string name;
    bool matched = true;
    bool checked = true;  // false: the output could not be looked at (the note says why); never counts as matched
    size_t compared = 0;  // runners compared
    size_t differenceCount = 0;
    std::vector<std::string> differences;  // the first ones
    std::string note;                      // what was compared, or why it could not be
    void Differ(const std::string& what);
    void NotChecked(const std::string& why);
};

enum class KeyKind { Number, Name };

struct ListRules {
    KeyKind key = KeyKind::Number;
    bool statusesListed = true;    // runners with a status other than OK appear (with no place)
    bool noResultAllowed = false;  // runners without a result may appear: then without place, after the others
};

// Letters in small case (ASCII and the two-byte Latin letters), so "Eva LÕHMUS" meets "Eva Lõhmus".
std::string FoldCase(const std::string& text);
// The place text of an output normalised: "2." and "2" give "2"; "", "-" give "".
std::string NormalPlace(const std::string& text);
// A result text normalised to ResultKey form: digit groups as hours/minutes/seconds ("00:41.05", "41:05",
// "0:41:05"), a fraction after "," dropped; anything else (a status word) trimmed as it stands.
std::string NormalResult(const std::string& text);

OutputCheck CompareList(const std::string& name, const Expectation& expected, const std::vector<SeenRow>& seen,
                        const ListRules& rules);

}  // namespace orv::rehearsal
