// The per-kind decoders behind DecodeCard. Each fills a fresh card from the image and
// returns BadData for bytes it cannot make sense of; a CardBoundsError escaping one of
// them is turned into BadData by DecodeCard.
#pragma once
#include "common/si_records.h"
#include "tessil/card/card_buffer.h"
#include "tessil/card/card_image.h"
#include "tessil/card/decode_card.h"

namespace orv {

DecodeResult DecodeKind5(const CardImage& image, TSIKaart& card);
DecodeResult DecodeKind6(const CardImage& image, TSIKaart& card);
DecodeResult DecodeKind8Family(const CardImage& image, TSIKaart& card);
DecodeResult DecodeKind15(const CardImage& image, TSIKaart& card);

// The head shared by the 0xE8 family and kind 15: card number (0x19, 3 bytes), clear, start
// and finish records; these cards keep no check record and no second number.
void DecodeE8Head(const CardBuffer& b, TSIKaart& card);

}  // namespace orv
