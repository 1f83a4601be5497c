// Punch analysis ("Analyse"): within each chosen class (or its course) the punch times of
// every pair of runners with a valid result are compared; pairs who punched more than the
// given share of the controls within a few seconds of each other give one Estonian line each:
//   "%s %s märkis koos %s´ga järgmistes KPdes: %s KPd (%d) %d %% rajast."
#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvalis/db/database.h"

namespace orv {

inline constexpr int kMaxAnalysisRunners = 400;
inline constexpr int kMaxAnalysisControls = 65;

// The settings group "O-Analyse".
struct AnalysisSettings {
    bool byCourse = false;  // rbAnalCourse: compare the runners of the class's course
    int diffSeconds = 10;   // seAnalDiff
    int percent = 50;       // seAnalPercent
    bool absDiff = true;    // cbAnalAbs
};

// One runner taken into the analysis: the full name and the time of day (1/100 s) at each
// control 1..kp of the course, -1 where the control was not punched in order.
struct AnalysisRunner {
    std::string name;
    std::vector<int> times;  // [0] unused
};

class AnalysisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lines of one class: every ordered pair (A, B) of runners compared over controls 1..kp.
std::vector<std::string> ComparePairs(const std::string& klass, const std::vector<AnalysisRunner>& runners, int kp,
                                      const AnalysisSettings& settings);

// Runs the analysis of the classes (in the given order) on the race. onClass is told each
// class as it starts. Throws AnalysisError (more than 400 runners, a course of more than 65
// controls) and DbError.
std::vector<std::string> AnalysePunches(Database& db, const std::vector<std::string>& classes, int race,
                                        const AnalysisSettings& settings,
                                        const std::function<void(const std::string&)>& onClass = {});

}  // namespace orv
