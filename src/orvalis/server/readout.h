// A card readout as a readout station sends it ("s" request): card number, start, check and
// finish punches, card type and the punches, read from the ";"-separated fields.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/match_punches.h"

namespace orv {

// A readout the server refuses to evaluate at all (more than 111 punches, a card type outside
// 0..255, a time outside any clock): answered "ERR" and the connection is closed.
class ReadoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kMaxReadoutPunches = 111;

struct Readout {
    std::string card;
    int startPunch = -1;   // 1/100 s of the card's clock, -1 = none
    int checkPunch = 0;    // seconds of the card's clock
    int finishPunch = -1;  // 1/100 s, -1 = none
    int cardType = 0;      // card series code 0..255
    PunchList punches;     // card order, status 0, the empty entry after the last
};

// Reads the fields of an "s" request. nullopt when the readout lacks fields (fewer than 6,
// or fewer punch fields than announced, or a negative punch count): the caller answers
// "Wrong parameters". Throws ReadoutError for readouts beyond what a card can hold.
std::optional<Readout> ParseReadout(const std::vector<std::string>& fields);

}  // namespace orv
