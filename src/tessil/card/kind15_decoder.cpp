// Kind-15 cards (series nibble 0x0F): blocks by number in a 1024-byte buffer, owner data
// in the 480 bytes from 0x20, up to 128 punch records of 4 bytes from 0x200.
#include <string>

#include <algorithm>

#include "tessil/card/card_buffer.h"
#include "tessil/card/card_decoders.h"
#include "tessil/card/owner_text_layout.h"
#include "tessil/card/punch_record.h"

namespace orv {

namespace {
// With 128-byte blocks, offset 0x200 is the start of block 4, which is why the kind-15 read plan
// jumps from block 0 to 4.
constexpr size_t kPunchArea = 0x200;
constexpr size_t kMaxKind15Punches = 128;
}  // namespace

DecodeResult DecodeKind15(const CardImage& image, TSIKaart& card) {
    if (!image.Has(0)) return DecodeResult::Bad("block 0 missing");
    CardBuffer b(8 * kCardBlockSize);
    // Blocks numbered outside 0..kMaxCardBlock are ignored; blocks not read keep zero bytes in the
    // buffer.
    for (const auto& [number, data] : image.blocks)
        if (number >= 0 && number <= kMaxCardBlock) b.Put(static_cast<size_t>(number) * kCardBlockSize, data);

    card.CardKind = 15;
    DecodeE8Head(b, card);

    ClearOwnerTexts(card);
    DecodeSeparatedOwnerTexts(b.Slice(0x20, 480), card);

    // Byte 0x16 holds the number of punch records, capped at 128 so the area ends at the 1024-byte
    // buffer end.
    const size_t records = std::min<size_t>(b.At(0x16), kMaxKind15Punches);
    const size_t end = kPunchArea + records * 4;
    // Example: 40 records end at 0x200 + 160 = 0x2A0, so blocks 4 and 5 must be present. This
    // agrees with Kind15NextBlock asking for block 5 once count >= 32.
    for (size_t block = kPunchArea / kCardBlockSize; block * kCardBlockSize < end; ++block)
        if (!image.Has(static_cast<int>(block)))
            return DecodeResult::Bad("kind-15 block " + std::to_string(block) + " with punches was not read");
    size_t filled = 0;
    for (size_t i = 0; i < records; ++i) {
        const auto rec = b.Slice(kPunchArea + i * 4, 4);
        // Empty records are skipped without a gap: filled packs the remaining punches from index
        // 1, so a punch index need not match its record position.
        if (AllBytesAre(rec, 0xEE)) continue;
        ++filled;
        card.Punches[filled] = DecodePunch4(rec.first<4>(), false);
    }
    // PunchCount keeps the card convention of valid punches plus one.
    card.PunchCount = static_cast<uint8_t>(filled + 1);
    return DecodeResult::Good();
}

}  // namespace orv
