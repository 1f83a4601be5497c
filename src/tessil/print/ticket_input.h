// What a split ticket is printed from: the runner's result record as the data server answered it (or as
// the open-course rule built it), the leg lengths of the reply, the header block and the speed option.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/si_records.h"

namespace orv {

// One control entry of a result record: code, time (seconds) and the mark ('+' in order, '-' missing,
// '?' not examined or extra).
struct TicketPunch {
    int code = 0;
    int32_t time = 0;
    char mark = '?';
};

// The fields of a result record a ticket shows.
struct TicketRecord {
    std::string name;
    std::string className;
    std::string club;
    std::string resultText;
    int32_t cardNumber = 0;
    int32_t runnerNumber = 0;
    int32_t startTime = NoTime;   // seconds; NoTime or negative when the runner has no start
    int32_t finishTime = NoTime;  // seconds; NoTime or negative when the runner has no finish
    int32_t statusCode = 0;
    bool rentalCard = false;
    std::vector<TicketPunch> punches;
    std::string note;  // the server's note on the readout ("Already read at 11:42:10"), printed under the result
};

enum class SpeedOption { None = 0, Kmh = 1, MinKm = 2 };

// The header block: label for the stand, event title (at most 70 characters), advert text (at most 75)
// and the event mode (3: the status line is printed).
struct TicketHeader {
    bool labelForStand = false;
    std::string title;
    std::string advert;
    int eventMode = 0;
};

struct TicketInput {
    TicketRecord record;
    std::vector<int> legLengths;  // metres, one per counted control, the last for the leg to the finish
    TicketHeader header;
    SpeedOption speed = SpeedOption::None;
};

// A time that counts: neither NoTime nor negative.
inline bool HasTicketTime(int32_t t) { return t != NoTime && t >= 0; }

// The sample ticket of the "Test print" button: a runner with five controls, a missing one and leg lengths.
TicketInput SampleTicket();

}  // namespace orv
