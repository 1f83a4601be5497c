// The start-time planner of one race day: every class that has a course, grouped by start
// place, first control and course, with its number of starters and first start; "Calculate"
// chains the first starts of the classes of a course one after the other, and the plan is
// saved as the first starts of the class days. Nothing is written before the save.
#pragma once
#include <string>
#include <vector>

#include "orvalis/db/tdm_data.h"

namespace orv {

struct TStartPlan {
    int classDayId = 0;
    std::string className;
    int startPlace = 0;    // Course.startnr
    int firstControl = 0;  // Course.c1
    int course = 0;        // ClassDay.course_id
    int interval = 0;      // seconds between starts
    int firstStart = 0;    // hundredths from the zero time
    int starters = 0;      // runners of the class who start on the day
    std::string groupKey;  // "%2d/%3d/%5d" of start place, first control and course
    int order = 0;         // display position, 0 first
};

std::string PlanGroupKey(int startPlace, int firstControl, int course);

// Loads the classes of the day that have a course, sorts them by group key and first start
// and numbers them in that order.
std::vector<TStartPlan> LoadStartPlan(TdmData& data, int day);

// Sorting by group key, then first start (the load's order).
void SortPlanByGroup(std::vector<TStartPlan>& plan);
// Sorting by display order.
void SortPlanByOrder(std::vector<TStartPlan>& plan);

// Chains the first starts: the first class of a course keeps its own, every following one
// of the same course starts after the last slot of the one before. A course whose running
// start is 0 lets the next class keep its own first start.
void CalculatePlan(std::vector<TStartPlan>& plan);

// Swaps the display order of entries a and b (indexes in display order); false (nothing
// changes) when they run different courses.
bool SwapPlanEntries(std::vector<TStartPlan>& plan, size_t a, size_t b);

// Writes each entry's first start (whole seconds) into its class day, in one transaction.
// Returns the ids of class days that no longer exist.
std::vector<int> SaveStartPlan(TdmData& data, const std::vector<TStartPlan>& plan);

// The picture file of the plan: the event directory, the day and "startplan.gif".
std::string StartPlanPictureName(const std::string& eventDir, int day);

}  // namespace orv
