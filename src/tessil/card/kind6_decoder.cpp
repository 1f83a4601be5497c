// Kind-6 cards: up to eight blocks in a fixed slot order, 4-byte punch records (8-byte
// records for cards numbered 6,000,000-6,999,999) from buffer offset 0x100.
#include <string>

#include "tessil/card/card_buffer.h"
#include "tessil/card/card_decoders.h"
#include "tessil/card/card_read_plan.h"
#include "tessil/card/owner_text_layout.h"
#include "tessil/card/punch_record.h"

namespace orv {

namespace {

// Offset 0x100 is buffer slot 2, which holds block 6, the first block read after block 0.
constexpr size_t kPunchArea = 0x100;
constexpr size_t kBufferSize = 8 * kCardBlockSize;

// Every block holding a byte of [kPunchArea, end) must have been read.
DecodeResult CheckPunchBlocks(const CardImage& image, size_t end) {
    // Walks buffer slots and maps each back to its card block. Example: end 0x180 touches only
    // slot 2, so block 6 alone is required.
    for (size_t slot = kPunchArea / kCardBlockSize; slot * kCardBlockSize < end; ++slot) {
        const int block = Kind6BlockOfSlot(static_cast<int>(slot));
        if (!image.Has(block))
            return DecodeResult::Bad("kind-6 block " + std::to_string(block) + " with punches was not read");
    }
    return DecodeResult::Good();
}

TSIPunch Record4(const CardBuffer& b, size_t offset, bool subSecond) {
    return DecodePunch4(b.Slice(offset, 4).first<4>(), subSecond);
}

}  // namespace

DecodeResult DecodeKind6(const CardImage& image, TSIKaart& card) {
    if (!image.Has(0)) return DecodeResult::Bad("kind-6 block 0 missing");
    CardBuffer b(kBufferSize);
    // Blocks go into buffer slots in the order 0, 1, 6, 7, 2, 3, 4, 5, and block numbers outside
    // 0..7 are dropped.
    for (const auto& [number, data] : image.blocks) {
        const int slot = Kind6Slot(number);
        if (slot >= 0) b.Put(static_cast<size_t>(slot) * kCardBlockSize, data);
    }

    card.CardKind = 6;
    card.Raw8 = b.At(8);
    card.Raw9 = b.At(9);
    card.CardNumber = static_cast<int32_t>(b.BigEndian(10, 4));
    // Only the finish and start records may carry sub-second data; check and clear are decoded
    // with subSecond off.
    card.Finish = Record4(b, 0x14, true);
    card.Start = Record4(b, 0x18, true);
    card.Check = Record4(b, 0x1C, false);
    card.Clear = Record4(b, 0x20, false);
    card.AltNumber = static_cast<int32_t>(b.BigEndian(0x28, 4));

    ClearOwnerTexts(card);
    DecodeFixedOwnerTexts(b.Slice(0x30, 128), card);

    // n is punches plus one, computed from bytes 0x12-0x13.
    int n = PunchCountOf6(b.Slice(0, 0x14));
    // Integer division yields 6 exactly for numbers 6,000,000 to 6,999,999, the cards with 8-byte
    // records.
    const bool wide = card.CardNumber / 1000000 == 6;
    const size_t recordSize = wide ? 8 : 4;
    // With 128-byte blocks, 768 bytes follow the punch area start: 192 narrow records or 96 wide
    // ones.
    const size_t fits = (kBufferSize - kPunchArea) / recordSize;
    if (!wide && n > kMaxCardPunches + 1) n = kMaxCardPunches + 1;
    // Wide cards take (n - 1) / 2 records. Example: n = 65 gives 32 records of 8 bytes, ending at
    // 0x200, which needs blocks 6 and 7.
    size_t records = static_cast<size_t>(wide ? (n - 1) / 2 : n - 1);
    if (records > fits) records = fits;
    // Missing punch blocks are reported before any decoding; otherwise their zero bytes would
    // decode as real punches.
    if (DecodeResult r = CheckPunchBlocks(image, kPunchArea + records * recordSize); !r.ok()) return r;

    size_t filled = 0;
    for (size_t i = 0; i < records; ++i) {
        const auto rec = b.Slice(kPunchArea + i * recordSize, recordSize);
        // 0xEE-filled records are skipped and the rest are packed from index 1.
        if (AllBytesAre(rec, 0xEE)) continue;
        ++filled;
        card.Punches[filled] = wide ? DecodePunch8(rec.first<8>()) : DecodePunch4(rec.first<4>(), false);
    }
    card.PunchCount = static_cast<uint8_t>(filled + 1);
    return DecodeResult::Good();
}

}  // namespace orv
