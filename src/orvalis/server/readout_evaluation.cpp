// Readout evaluation: decides start, finish, status and penalty of a card readout and builds
// the reply and notification lines.
#include "orvalis/server/readout_evaluation.h"

#include <limits>

#include "common/card_time.h"
#include "common/errors.h"
#include "common/result_arith.h"
#include "orvalis/server/reply_field.h"

namespace orv {
namespace {

// Narrows a 64-bit time to int32 and throws RangeError when it falls outside the int32 range, so
// the evaluation aborts instead of storing a wrapped value.
int32_t ToTimeValue(int64_t v, const char* what) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw RangeError(std::string(what) + " out of range");
    return static_cast<int32_t>(v);
}

// A card time in 1/100 s mapped onto the race day, relative to the zero time.
int32_t CardTimeFromZero(int hundredths, const RaceContext& race, int cardType) {
    // -1 stands for a missing punch and is passed through unchanged, so the refusals further down
    // can detect it.
    if (hundredths == -1) return -1;
    // Only whole seconds go through AdjustCardTime. The hundredths are added back afterwards: with
    // 360050 hundredths, 3600 s go in. If 3600 comes back and the zero time is 3000 s, the result
    // is 360000 + 50 − 300000 = 60050.
    int64_t day = static_cast<int64_t>(AdjustCardTime(race.zeroSeconds, hundredths / 100, static_cast<uint8_t>(cardType)));
    return ToTimeValue(day * 100 + hundredths % 100 - static_cast<int64_t>(race.zeroSeconds) * 100, "card time");
}

// Unlike CardTimeFromZero, this gives a time of day in 1/100 s, not a time relative to the zero
// time, and it does not map -1 to -1.
int64_t CardTimeOfDay(int seconds, const RaceContext& race, int cardType) {
    return static_cast<int64_t>(AdjustCardTime(race.zeroSeconds, seconds, static_cast<uint8_t>(cardType))) * 100;
}

}  // namespace

// Rounds percent × kp / 100 to the nearest integer, with halves going to even. For 50 % of 7
// controls, x = 350, q = 3 and r = 50, and q is odd, so the result is 4. For 50 % of 5 controls, x
// = 250 and the result stays 2.
int PenaltyThreshold(int percent, int kp) {
    const int x = percent * kp;
    const int q = x / 100, r = x % 100;
    if (r > 50) return q + 1;
    if (r == 50) return q % 2 == 0 ? q : q + 1;
    return q;
}

std::variant<EvaluationRefusal, Evaluation> EvaluateCard(const Readout& readout, const StoredResult& stored,
                                                         const CourseEntry* course, const ServerSettings& settings,
                                                         const RaceContext& race) {
    PunchList list = readout.punches;
    MatchOutcome match;
    if (settings.checkCourse) {
        // With course checking on, a null course is refused here rather than dereferenced.
        if (!course) return EvaluationRefusal{kMsgNoCourse};
        match = MatchPunches(course->controls, list);
    } else {
        // The course is cleared so that no legs are copied and the marked-course penalty branch
        // below never applies.
        course = nullptr;
        for (int i = 0; i < list.count; ++i) list.entries[i].status = kPunchOk;
        // A result row holds 110 split entries; a card of 111 punches loses its last one.
        if (list.count > kMaxPunchEntries) list.count = kMaxPunchEntries;
    }

    Evaluation ev;
    if (settings.startPunch) {
        ev.start = CardTimeFromZero(readout.startPunch, race, readout.cardType);
    } else {
        // A stored start above kStatusUnit is treated as no start and is refused at the check
        // below.
        ev.start = stored.starttime > kStatusUnit ? -1 : ToTimeValue(stored.starttime, "stored start");
    }
    if (settings.finishFromRecord) {
        ev.finish = ToTimeValue(stored.finishtime, "stored finish");
    } else {
        ev.finish = CardTimeFromZero(readout.finishPunch, race, readout.cardType);
    }
    // Start is checked before finish, so a card lacking both is answered "No Start Time".
    if (ev.start == -1) return EvaluationRefusal{kMsgNoStart};
    if (ev.finish == -1) return EvaluationRefusal{kMsgNoFinish};

    // The check punch and the split times are stored as times of day, while start and finish are
    // relative to the zero time.
    ev.checktime = CardTimeOfDay(readout.checkPunch, race, readout.cardType);
    ev.splits.reserve(list.count);
    for (int i = 0; i < list.count; ++i) {
        const PunchEntry& e = list.entries[i];
        ev.splits.push_back({e.code, CardTimeOfDay(e.time, race, readout.cardType), e.status});
    }
    if (course) ev.legs = course->legs;

    // A status set earlier wins, except that a clean readout clears an earlier mispunch.
    const int earlier = stored.status;
    const bool earlierStands = earlier >= 1 && earlier <= 6;
    // A negative time returns before any penalty is applied or ComputeResult is called. The total
    // is the status alone times kStatusUnit.
    if (ev.finish < ev.start) {
        ev.negativeTime = true;
        ev.status = earlierStands ? earlier : kStatusNoResult;
        ev.total = ev.status * kStatusUnit;
        return ev;
    }
    int status = match.status;
    if (course && course->marked && (status == 3 || status == 4)) {
        // A penalty replaces status 3 or 4 only if enough controls were punched. For example, with
        // kp 10, 2 missing and 80 %, the threshold is 8 and 10 − 2 = 8 meets it. The status
        // becomes 0 and the penalty is penaltySeconds × 2 × 100 hundredths.
        if (course->kp - match.missing >= PenaltyThreshold(settings.penaltyPercent, course->kp)) {
            status = 0;
            ev.penalty = ToTimeValue(static_cast<int64_t>(settings.penaltySeconds) * match.missing * 100, "penalty");
        }
    }
    if (earlier == 4 && status == 0) {
        status = 0;
    } else if (earlierStands) {
        status = earlier;
    }
    int time = -1;
    // ComputeResult returns the total and writes the running time through its last argument.
    // `time` stays -1 unless it sets it.
    ev.total = ComputeResult(ev.start, ev.finish, ev.penalty, status, race.maxTimeSeconds, time);
    ev.time = time;
    ev.status = status;
    return ev;
}

std::string ReadoutReplyLine(const std::string& card, const RaceContext& race, const ReplyRunner& runner,
                             const Evaluation& ev) {
    // Start and finish are sent as times of day: the zero time is converted to hundredths and
    // added back. With a zero time of 36000 s and a start of 60050, the start field is 3660050.
    const int64_t zero = static_cast<int64_t>(race.zeroSeconds) * 100;
    std::string s = "S " + card + ";";
    // Strings go through ReplyField and numbers through to_string. Every field, the last one
    // included, is followed by ';'.
    auto add = [&s](const auto& v) {
        if constexpr (std::is_convertible_v<decltype(v), std::string_view>) s += ReplyField(v);
        else s += std::to_string(v);
        s += ';';
    };
    add(zero + ev.start);
    add(zero + ev.finish);
    add(ev.total);
    add(0);
    add(runner.number);
    add(runner.firstname);
    add(runner.lastname);
    add(runner.cls);
    add(runner.club);
    add(runner.chipRent ? "True" : "False");
    // The split count comes before the triples of code, time and status, so the station knows
    // where the leg lengths begin.
    add(ev.splits.size());
    for (const SplitValue& e : ev.splits) {
        add(e.code);
        add(e.time);
        add(e.status);
    }
    for (int32_t l : ev.legs) add(l);
    return s;
}

std::string ReadoutNotification(int resultNumber, const Evaluation& ev) {
    // The third field is always the constant -2. Time and status come from the evaluation, so a
    // negative time sends -1.
    return "Z " + std::to_string(resultNumber) + ";" + std::to_string(ev.time) + ";-2;" + std::to_string(ev.status);
}

std::string ReadoutErrorReply(const std::string& message, const std::string& card) {
    std::string s = "E \"" + message + "\"";
    // Only "Wrong parameters" omits the card, because there may be no valid card to echo.
    if (message != kMsgWrongParameters) s += ";" + card;
    return s;
}

}  // namespace orv
