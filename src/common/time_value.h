// The TimeValue: a signed 32-bit count of hundredths of a second, used in the event
// database, on the wire and in every report. -1 means no time; a value of 100000000 or more
// carries a result status in its hundred-millions digit.
#pragma once
#include <cstdint>

namespace orv {

using TimeValue = int32_t;

inline constexpr TimeValue kNoTime = -1;
inline constexpr TimeValue kStatusUnit = 100000000;   // one step of the status digit
inline constexpr TimeValue kMaxPlainTime = 99999999;  // 277 h 46 min 39.99 s
inline constexpr TimeValue kNoResult = 900000000;     // status 9, no time: no result yet
inline constexpr TimeValue kDidNotStart = 700000000;  // status 7, no time: non-starter

inline constexpr TimeValue kHundredthsPerSecond = 100;
inline constexpr TimeValue kHundredthsPerMinute = 6000;
inline constexpr TimeValue kHundredthsPerHour = 360000;
inline constexpr TimeValue kHundredthsPerDay = 8640000;

// Result status codes: the status digit of a TimeValue and the `Result.status` column.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusInactive = 1;        // shown as "-", kept by the data server
inline constexpr int kStatusOutOfCompetition = 2;
inline constexpr int kStatusDidNotFinish = 3;
inline constexpr int kStatusMispunch = 4;
inline constexpr int kStatusOverTime = 5;
inline constexpr int kStatusDisqualified = 6;
inline constexpr int kStatusDidNotStart = 7;
inline constexpr int kStatusNotClassified = 8;
inline constexpr int kStatusNoResult = 9;
inline constexpr int kStatusCount = 10;

// The status digit of a value (0 for plain times and for -1).
constexpr int StatusOf(TimeValue value) { return value / kStatusUnit; }
// The time part of a value, the status digit dropped.
constexpr TimeValue TimePartOf(TimeValue value) { return value % kStatusUnit; }
// True when the value carries a status digit (100000000 or more).
constexpr bool HasStatus(TimeValue value) { return value >= kStatusUnit; }

}  // namespace orv
