// The records of the in-memory result list that every result report is built from: one
// tResult per runner with its list time, per-day times and split entries, the ranges of the
// sorted list (tVahemikud) and the class position table of lists by course (tClassPos).
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/place_text.h"
#include "common/time_value.h"

namespace orv {

// A report that cannot be built (limits of the result list, missing template, ...).
class ResultsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kMaxDays = 10;          // per-day pairs of a totals list
inline constexpr int kMaxSplitEntries = 110;  // split entries of one record
inline constexpr int kMaxClassesByCourse = 200;
inline constexpr int kUnranked = -2;             // split/leg position not given (yet)

// The list modes of the result writers.
enum class ListMode : int { Results = 0, Splits = 1, Total = 2, SplitPages = 4 };

struct tTimePlace {
    int time = 0;
    int place = 0;
};

struct tSplitEntry {
    int code = 0;          // control code, 0 for the finish entry
    int time = -1;         // from the start, -1 = none
    int leg = -1;          // since the previous entry, -1 = none
    int pos = kUnranked;   // position of the time
    int legPos = kUnranked;
};

struct tResult {
    int id = 0;
    int resultlevel = 0;
    std::string klass;
    int coursenr = 0;
    std::array<tTimePlace, kMaxDays + 1> times{};  // [0] the list's result, [1..10] the days
    // Split entries [1..splitcount] in the split modes, empty otherwise, so that the lists of
    // a large event stay small. Entries past the end count as unused (no time, unranked).
    std::vector<tSplitEntry> splits;
    int splitcount = 0;
    int starttime = -1;
    int penalty = 0;
    int points = 0;

    // Makes room for split entries 1..n; new entries are unused.
    void SplitEntries(int n = kMaxSplitEntries) {
        if (static_cast<int>(splits.size()) < n + 1) splits.resize(static_cast<size_t>(n) + 1);
    }
};

// One range of the sorted list: the records of one class (or course) from first to last.
struct tVahemikud {
    std::string key;
    int first = 0;
    int last = -1;
    int coursenr = 0;
};

// Class positions of a list by course: a counter per class, at most 200 classes.
struct tClassPos {
    int count = 0;
    std::array<std::string, kMaxClassesByCourse> names;
    std::array<int, kMaxClassesByCourse> counters{};
    // Increments the class's counter (adding the class) and returns it. Throws ResultsError
    // when a 201st class would be added.
    int Next(const std::string& klass);
};

// What the report knows of a runner (Runner table columns the lists print).
struct RunnerInfo {
    int id = 0;
    int number = 0;
    std::string firstname, lastname, club, country, organization, codestr, chipnr, klass;
    int codenr = 0;
    int resultlevel = 0;
};

// The result list: the records in list order and the runners they were gathered from (held
// by the source the list was gathered from, which outlives the list's use).
struct ResultList {
    std::vector<tResult> records;
    std::unordered_map<int, const RunnerInfo*> runners;
    void Clear() {
        records.clear();
        runners.clear();
    }
};

}  // namespace orv
