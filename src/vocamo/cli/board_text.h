// The class board as text for a terminal: heading, start list, the runners on the course with
// running times and would-be places, best finishers, results and (from day 2) totals.
#pragma once
#include <string>

#include "vocamo/model/class_board.h"

namespace orv {

// The words of the board and of vocamo-cli's messages in one interface language.
struct BoardWords {
    const char *inForest, *startList, *running, *results, *totals;
    const char *place, *time, *start, *number, *name, *club, *behind, *timeLeft, *today;
    const char *course;    // "%L" metres, "%C" controls
    const char *day;       // after the event name on later days: "%D" race
    const char *notDrawn;  // "%K" class
};

// 0 Estonian (the default), 1 English.
const BoardWords& BoardWordsFor(int language);

// "[Rada: 5200 meetrit, 14 KP]" in the language.
std::string CourseCaption(const BoardWords& w, int metres, int controls);
std::string DayCaption(const BoardWords& w, int day);
std::string NotDrawnText(const BoardWords& w, const std::string& className);

// heading: the first line (class caption, event, server clock).
std::string BoardText(const ClassBoard& board, const std::string& heading, TimeValue now,
                      const BoardWords& words = BoardWordsFor(0));

}  // namespace orv
