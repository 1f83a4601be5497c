// Course lookup by number.
#include "orvalis/server/course_cache.h"

namespace orv {

const CourseEntry* CourseCache::Find(int32_t coursenr) const {
    for (const auto& c : courses_)
        if (c.coursenr == coursenr) return &c;
    return nullptr;
}

}  // namespace orv
