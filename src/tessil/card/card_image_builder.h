// Builds the memory blocks of a card as the card itself holds them, from its number,
// punches, special records and owner data. Used by tests and by the station simulator.
#pragma once
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/si_records.h"
#include "tessil/card/card_image.h"

namespace orv {

// Data that does not fit the chosen card kind (number out of range, too many punches,
// a code or time the card cannot store, unknown kind).
class CardBuildError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// An empty special record (nothing stored).
inline constexpr TSIPunch kEmptyPunch{0, 0, 0, NoTime, 0};

struct CardContent {
    int kind = 8;            // 5, 6, 8, 9, 15, 40, 60
    int32_t number = 0;
    int32_t altNumber = 0;   // kinds 5 and 6
    uint8_t raw8 = 0;        // kind 6: card bytes 8 and 9
    uint8_t raw9 = 0;
    TSIPunch clear = kEmptyPunch;  // kind 6 and the 0xE8 family (record at 0x08)
    TSIPunch start = kEmptyPunch;  // Code 0 with Tenths > 0 gives a sub-second record (kind 6+)
    TSIPunch check = kEmptyPunch;  // kinds 5 and 6
    TSIPunch finish = kEmptyPunch;
    std::vector<TSIPunch> punches;
    std::array<std::string, kOwnerTextCount> ownerTexts;  // [0] = OwnerText1 (UTF-8)
};

// Most punches a card kind can hold (kind-6 cards numbered 6,000,000-6,999,999: 96).
int MaxPunchesOf(int kind, int32_t number);

// The card's blocks with the detection kind a station would report (5, 6 or 8):
// kind 5 block 0; kind 6 blocks 0-7 by card block number; kinds 8, 9, 40, 60 blocks 0-1;
// kind 15 blocks 0-7. Throws CardBuildError for data the card cannot hold. Owner data is
// cut to the card's owner area; ";" inside an owner text of the separated layout becomes ",".
CardImage BuildCardImage(const CardContent& content);

}  // namespace orv
