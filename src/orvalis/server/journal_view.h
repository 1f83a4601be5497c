// The readout journal as the secretariat reads it: one text line per entry, the entry as a
// JSON object, and the punches of a readout as the station sent them. Shared by the
// "Readouts" window and orvalis-cli readouts.
#pragma once
#include <string>
#include <vector>

#include "orvalis/server/readout_journal.h"

namespace orv {

struct JournalPunch {
    int code = 0;
    int seconds = 0;  // the card's clock
};

// The readout of an entry as sent: start and finish (1/100 s of the card's clock, -1 none)
// and the punches; false when the entry holds no readable readout.
struct JournalReadout {
    bool readable = false;
    int start = -1, finish = -1;
    std::vector<JournalPunch> punches;
};
JournalReadout ReadoutOfEntry(const JournalEntry& e);

// "HH:MM:SS" of seconds after midnight; "-" for a negative time.
std::string ClockText(int seconds);
// "31 10:01:05, 32 10:03:40, ..." ("no punches" when there are none).
std::string PunchesText(const JournalReadout& r);
// What happened, for lists: the action, the reason or the entry it refers to.
std::string OutcomeText(const JournalEntry& e);
// "id received race card number outcome station address" on one line.
std::string JournalLine(const JournalEntry& e);
// The entry as a JSON object (one line), with its punches.
std::string JournalJson(const JournalEntry& e);
// What the runner's views show of the card's newest readout from a station (refused ones
// included): "Last readout ID at TIME: OUTCOME" and its punches on a second line; empty when
// the card has none in the race.
std::string LastReadoutText(ReadoutJournal& journal, int race, const std::string& card);

}  // namespace orv
