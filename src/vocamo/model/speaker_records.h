// The records Vocamo keeps while it shows an event: the event information, the class
// table, one class window's runner entries and earlier-day totals, and relay teams. Texts
// are ordinary strings cut to their widths when they are filled.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/time_value.h"

namespace orv {

inline constexpr int kMaxClasses = 100;      // class table entries
inline constexpr int kMaxRunners = 204;      // runner entries of one class window
inline constexpr int kMaxSpeakerSplits = 64;        // split times kept per runner
inline constexpr int kMaxTeams = 199;        // teams of one relay window
inline constexpr int kMaxLegs = 20;          // legs kept per team

// Event information, one per program, replaced at every connection.
struct tVoistlus {
    int day = 1;
    std::string date;          // 10
    std::string place;         // 25
    std::string name;          // 50
    TimeValue zeroTime = 0;    // clock time of the zero time
    int fractionDigits = 0;    // 0..2
    bool relay = false;
};

// One class of the class table.
struct tKlass {
    std::string name;  // 10
    int courseId = 0;
    int length = 0;    // metres
    int controls = 0;
    int climb = 0;
};

// One runner of an open class.
struct tIndivTulemus {
    int number = 0;
    std::string name;     // 20: first name, a blank, last name
    std::string club;     // 15
    std::string country;  // 3; no reply fills it
    bool outOfCompetition = false;
    bool readoutMark = false;  // result from a full load or a card readout
    TimeValue start = kNoTime;  // clock time of the start
    std::string startText;
    TimeValue finish = kNoTime;  // as the server stores it
    std::string finishText;
    TimeValue total = kNoResult;
    std::string totalText;
    std::array<int, kMaxSpeakerSplits + 1> splits{};  // clock time at each control, whole seconds; [0] unused
    int splitCount = 0;
    TimeValue totalOverDays = 0;
    std::string totalOverDaysText;
    bool splitFlag = false;
    std::string className;  // 15; filled only by the runner lookup
};

// One runner's earlier days.
struct tSummaTulemus {
    int number = 0;
    TimeValue earlierTotal = 0;
    TimeValue totalOverDays = 0;
    std::string totalOverDaysText;  // 8
    bool readoutMark = false;
    int days = 0;
};

// One leg of a relay team.
struct tEtapp {
    TimeValue legStart = kNoTime;  // clock time at which the leg began (set by pushes)
    TimeValue legEnd = kNoTime;    // clock time at which the leg ended (set by pushes)
    TimeValue legTime = kNoResult;
    std::string runner;  // 25
    TimeValue afterLeg = kNoResult;
    TimeValue overallAfterLeg = kNoResult;
    int legPlace = 9999;
    int placeAfterLeg = 9999;
    int overallPlaceAfterLeg = 9999;
};

// One relay team.
struct tVoistkTulemus {
    int number = 0;
    std::string teamName;    // 20
    std::string secondName;  // 15
    std::string thirdText;   // 3; never filled
    std::string shortText;   // 5
    TimeValue zeroTime = 0;
    TimeValue timeToday = 0;
    TimeValue earlierTime = 0;
    TimeValue overallTime = 0;
    int legsDone = 0;
    std::array<tEtapp, kMaxLegs + 1> legs{};  // [0] unused
    bool readoutMark = false;
    std::string rowMark;  // "OK", "F" or empty
};

// Cuts a text to its first n characters.
std::string Cut(const std::string& text, size_t n);

}  // namespace orv
