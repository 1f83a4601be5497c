// The kind-8 family (series nibble 1: kind 9, 2: kind 8, 4: kind 40, 6: kind 60, other:
// unknown): blocks 0 and 1, owner data from 0x20 up to the first punch record.
#include <algorithm>

#include "tessil/card/card_buffer.h"
#include "tessil/card/card_decoders.h"
#include "tessil/card/owner_text_layout.h"
#include "tessil/card/punch_record.h"

namespace orv {

namespace {

struct SeriesLayout {
    int kind;            // CardKind; -1 keeps the detection kind
    size_t firstPunch;   // P
    int maxPunches;      // M
    bool wide;           // 8-byte records
};

SeriesLayout LayoutOf(int nibble) {
    switch (nibble) {
        case 1: return {9, 0x38, 50, false};
        case 2: return {8, 0x88, 30, false};
        case 4: return {40, 0xB0, 20, false};
        case 6: return {60, 0x38, 25, true};
        default: return {-1, 0xB0, 50, false};
    }
}

}  // namespace

void DecodeE8Head(const CardBuffer& b, TSIKaart& card) {
    card.Raw8 = card.Raw9 = 0;
    card.CardNumber = static_cast<int32_t>(b.BigEndian(0x19, 3));
    card.Finish = DecodePunch4(b.Slice(0x10, 4).first<4>(), true);
    card.Start = DecodePunch4(b.Slice(0x0C, 4).first<4>(), true);
    card.Check = TSIPunch{0, 0, 0, NoTime, 0};
    card.Clear = DecodePunch4(b.Slice(0x08, 4).first<4>(), false);
    card.AltNumber = 0;
}

DecodeResult DecodeKind8Family(const CardImage& image, TSIKaart& card) {
    if (!image.Has(0)) return DecodeResult::Bad("block 0 missing");
    if (!image.Has(1)) return DecodeResult::Bad("block 1 missing");
    CardBuffer b(2 * kCardBlockSize);
    b.Put(0, image.blocks.at(0));
    b.Put(kCardBlockSize, image.blocks.at(1));

    const SeriesLayout layout = LayoutOf(b.At(0x18) & 0x0F);
    card.CardKind = static_cast<uint8_t>(layout.kind >= 0 ? layout.kind : image.kind);
    DecodeE8Head(b, card);

    ClearOwnerTexts(card);
    const auto owner = b.Slice(0x20, layout.firstPunch - 0x20);
    if (card.CardKind == 0)
        DecodeFixedOwnerTexts(owner, card);
    else
        DecodeSeparatedOwnerTexts(owner, card);

    // An unknown series lays out more records than two blocks hold: read those that fit.
    const size_t recordSize = layout.wide ? 8 : 4;
    size_t records = std::min<size_t>(b.At(0x16), static_cast<size_t>(layout.maxPunches));
    records = std::min(records, (b.size() - layout.firstPunch) / recordSize);
    size_t filled = 0;
    for (size_t i = 0; i < records; ++i) {
        const auto rec = b.Slice(layout.firstPunch + i * recordSize, recordSize);
        if (AllBytesAre(rec, 0xEE)) continue;
        ++filled;
        card.Punches[filled] = layout.wide ? DecodePunch8(rec.first<8>()) : DecodePunch4(rec.first<4>(), false);
    }
    card.PunchCount = static_cast<uint8_t>(filled + 1);
    return DecodeResult::Good();
}

}  // namespace orv
