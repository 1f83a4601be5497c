// The courses of one race day as an IOF XML 3.0 CourseData document.
#pragma once
#include <optional>
#include <string>

#include "common/clock.h"
#include "orvalis/db/db_date.h"
#include "orvalis/db/tdm_data.h"

namespace orv {

struct CourseExportHeader {
    std::string eventName;
    std::optional<Date> eventDate;
    LocalDateTime createTime;
};

// The document text (UTF-8): event, one RaceCourseData with the day as race number, the
// start "S1" and finish "F" controls, and each course of the day with its controls in order.
std::string CourseDataXml(TdmData& data, int day, const CourseExportHeader& header);

}  // namespace orv
