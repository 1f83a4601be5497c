// Choice of decoder by detection kind and series nibble.
#include "tessil/card/decode_card.h"

#include "tessil/card/card_buffer.h"
#include "tessil/card/card_decoders.h"

namespace orv {

int KindFromSeriesNibble(int nibble) {
    // Unlisted nibbles give 0, the kind used for an unknown series.
    switch (nibble) {
        case 1: return 9;
        case 2: return 8;
        case 4: return 40;
        case 6: return 60;
        case 15: return 15;
        default: return 0;
    }
}

DecodeResult DecodeCard(const CardImage& image, TSIKaart& card) {
    // Decoding works on a fresh local card. The caller's card is assigned only when the result is
    // ok, so a failed or partial decode leaves it unchanged.
    TSIKaart decoded;
    DecodeResult result;
    try {
        switch (image.kind) {
            case 5: result = DecodeKind5(image, decoded); break;
            case 6: result = DecodeKind6(image, decoded); break;
            case 15: result = DecodeKind15(image, decoded); break;
            case 0:
            case 8:
            case 9:
            case 40:
            case 60: {
                const auto b0 = image.blocks.find(0);
                if (b0 == image.blocks.end()) return DecodeResult::Bad("block 0 missing");
                // For detection kinds 0, 8, 9, 40 and 60, the low nibble of block 0's series byte
                // decides the decoder: 0x0F goes to the kind-15 decoder even when the station
                // reported a kind-8-family card.
                result = SeriesNibble(b0->second) == 0x0F ? DecodeKind15(image, decoded)
                                                          : DecodeKind8Family(image, decoded);
                break;
            }
            default: return DecodeResult::Bad("unknown card kind " + std::to_string(image.kind));
        }
    } catch (const CardBoundsError& e) {
        return DecodeResult::Bad(e.what());
    }
    if (result.ok()) card = decoded;
    return result;
}

}  // namespace orv
