// The course cache of one data-server connection: the courses of the server's race, loaded
// when a readout station announces itself ("si") and used for every readout it sends after.
// Unlike a fixed table of 200 courses, the cache keeps every course of the race, so no
// course is ever lost however many a race has.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

struct CourseEntry {
    int32_t coursenr = 0;
    int32_t kp = 0;  // number of controls
    bool open = false;
    bool marked = false;
    std::vector<int32_t> controls;  // kp codes; negative = optional control
    std::vector<int32_t> legs;      // kp + 1 leg lengths, the last one to the finish
};

class CourseCache {
public:
    void Assign(std::vector<CourseEntry> courses) { courses_ = std::move(courses); }
    // First course with that number, or null.
    const CourseEntry* Find(int32_t coursenr) const;
    size_t Size() const { return courses_.size(); }

private:
    std::vector<CourseEntry> courses_;
};

}  // namespace orv
