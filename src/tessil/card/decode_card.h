// Decoding of a card's memory blocks into a TSIKaart: kind 5, kind 6, the kind-8 family
// (8, 9, 40, 60 and unknown series) and kind 15.
#pragma once
#include <string>

#include "common/si_records.h"
#include "tessil/card/card_image.h"

namespace orv {

enum class DecodeStatus { Ok, BadData };

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Ok;
    std::string reason;  // why the bytes could not be decoded, empty when Ok

    bool ok() const { return status == DecodeStatus::Ok; }
    static DecodeResult Good() { return {}; }
    static DecodeResult Bad(std::string why) { return {DecodeStatus::BadData, std::move(why)}; }
};

// Decodes the image into card. On BadData the card is left as it was. A block that a
// decoder needs (block 0; block 1 of the kind-8 family; every block that holds one of the
// punches the card's count asks for) must be present; other blocks read as zeros.
DecodeResult DecodeCard(const CardImage& image, TSIKaart& card);

}  // namespace orv
