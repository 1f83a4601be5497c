// The lines of the station's side of the data-server protocol: the readout line built from a result record, the
// "S" reply parsed into one, the "I" event information, and the server address texts of the settings.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/si_records.h"
#include "tessil/flow/result_record.h"

namespace orv {

// What the "I" reply tells the station about the event.
struct EventInfo {
    std::string title;      // name ":" race " (" date ")", at most 70 characters
    int32_t zeroTime = 0;   // seconds, for ToDayTime
    int fractionDigits = 0; // time fraction length of the event (0..2)
    int mode = 0;           // 1 relay ("R"), 3 "O", else 0
};

// A card as a readout: card number, start, finish, kind and the punches with mark '?' (the card's times as
// decoded; fractions are the tenths of start and finish).
TResultRecord RecordFromCard(const TSIKaart& card);

// "s card;start;0;finish;kind;n;code;time;...;" (start and finish in 1/100 s, -1 when negative; punch times in
// whole seconds). No line end.
std::string BuildReadoutLine(const TResultRecord& r);

// The card number of a readout line ("s 1234;..."); 0 when the line is not one.
int32_t ReadoutLineCard(std::string_view line);

// Parses the argument of an "S" reply (after "S "). fractionDigits chooses the result text layout.
// Returns nothing when the reply has fewer than 10 fields, its control entries run short or its total cannot
// be shown.
std::optional<ResultReply> ParseReadoutReply(std::string_view argument, int fractionDigits);

// Parses the argument of an "I" reply (after "I ").
EventInfo ParseEventInfo(std::string_view argument);

struct ServerAddress {
    std::string host;
    int port = 0;
};

// "HOST:PORT" (the command line) or the settings' masked "NNN.NNN.NNN.NNN:PPPP" (leading zeros of the address
// parts vanish). Returns nothing when there is no port or it is not 1..65535.
std::optional<ServerAddress> ParseServerAddress(std::string_view text);

}  // namespace orv
