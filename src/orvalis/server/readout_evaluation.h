// Evaluation of a card readout against a runner's result row and course: start and finish,
// punch matching, marked-course penalty, the rules for a status stored earlier, running time
// and total, the split entries to store, and the station's reply and the push notification.
// Plain computation; reading and writing the rows is the caller's (see ReadoutHandler).
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/match_punches.h"
#include "orvalis/server/course_cache.h"
#include "orvalis/server/readout.h"
#include "orvalis/server/server_settings.h"

namespace orv {

// Error messages of the readout command (sent in quote characters).
inline constexpr const char* kMsgWrongParameters = "Wrong parameters";
inline constexpr const char* kMsgWrongChip = "Wrong chip nr";
inline constexpr const char* kMsgNoResultRecord = "No result record";
inline constexpr const char* kMsgNoCourse = "No course/class description for runner";
inline constexpr const char* kMsgNoStart = "No Start Time";
inline constexpr const char* kMsgNoFinish = "No Finish Time";
inline constexpr const char* kMsgNegativeTime = "Negative Time";

// The race the worker serves, read when the connection starts.
struct RaceContext {
    int race = 1;
    int zeroSeconds = 0;     // Event.etime
    int maxTimeSeconds = 0;  // Event.maxtime, 0 = none
};

// What the evaluation needs of the stored result row.
struct StoredResult {
    int64_t starttime = -1;
    int64_t finishtime = -1;
    int status = 9;
    int coursenr = 0;
};

struct SplitValue {
    int32_t code = 0;
    int64_t time = -1;  // time of day in 1/100 s; negative = no time
    int status = kPunchUnused;

    bool operator==(const SplitValue&) const = default;
};

// The values stored in the result row and sent back.
struct Evaluation {
    int64_t checktime = 0;
    int32_t start = -1;   // from the zero time, 1/100 s
    int32_t finish = -1;
    int32_t time = -1;
    int32_t total = -1;
    int32_t penalty = 0;
    int status = 0;
    std::vector<SplitValue> splits;  // at most 110 used entries
    std::vector<int32_t> legs;       // kp + 1 leg lengths when a course was used
    // The finish lies before the start: punches, start and finish are stored as read, but
    // no result is computed (time -1, the total of the status alone, status "no result yet"
    // unless a status set earlier stands); the station gets the "Negative Time" error.
    bool negativeTime = false;
};

// The error message of a refused readout.
struct EvaluationRefusal {
    std::string message;
};

// Evaluates a readout. `course` is the runner's course when course checking is on (the caller
// has already refused a readout whose course is unknown), null otherwise. Throws RangeError
// when a time leaves the TimeValue range.
std::variant<EvaluationRefusal, Evaluation> EvaluateCard(const Readout& readout, const StoredResult& stored,
                                                         const CourseEntry* course, const ServerSettings& settings,
                                                         const RaceContext& race);

// Percentage threshold of the marked-course rule: percent × kp / 100 rounded to the nearest
// integer, halves to even.
int PenaltyThreshold(int percent, int kp);

// The runner fields of the station's reply.
struct ReplyRunner {
    int number = 0;
    std::string firstname, lastname, cls, club;
    bool chipRent = false;
};

// "S " reply line (without CR LF).
std::string ReadoutReplyLine(const std::string& card, const RaceContext& race, const ReplyRunner& runner,
                             const Evaluation& ev);
// "Z " notification line (without CR LF) for the result's competitor number.
std::string ReadoutNotification(int resultNumber, const Evaluation& ev);
// "E "message";card" error reply; the card is left out for "Wrong parameters".
std::string ReadoutErrorReply(const std::string& message, const std::string& card);

}  // namespace orv
