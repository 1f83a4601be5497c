// Kind-5 cards: one 128-byte block, 12-hour times, 30 timed punches and up to 6 more codes.
#include "tessil/card/card_buffer.h"
#include "tessil/card/card_decoders.h"

namespace orv {

namespace {

constexpr int kMaxKind5Count = 37;  // punch count byte: 36 punches plus one

// Kind-5 times are 16-bit big-endian 12-hour seconds; 0xEEEE marks no time.
int32_t Time16(const CardBuffer& b, size_t offset) {
    const auto v = static_cast<int32_t>(b.BigEndian(offset, 2));
    return v == 0xEEEE ? NoTime : v;
}

int32_t Kind5Number(uint32_t word, uint8_t series) {
    // Example: word 12345 with series 3 gives 312345; series 0 or 1 leaves the number as the word
    // alone.
    return series > 1 ? static_cast<int32_t>(series * 100000 + word) : static_cast<int32_t>(word);
}

TSIPunch Special(int32_t time) {
    TSIPunch p;
    p.Time = time;
    return p;
}

}  // namespace

DecodeResult DecodeKind5(const CardImage& image, TSIKaart& card) {
    const auto block = image.blocks.find(0);
    if (block == image.blocks.end()) return DecodeResult::Bad("kind-5 card bytes missing");
    CardBuffer b(kCardBlockSize);
    b.Put(0, block->second);

    card.CardKind = 5;
    ClearOwnerTexts(card);
    const uint32_t word = b.BigEndian(4, 2);
    const uint8_t series = b.At(6);
    // A number word of 0xFFFF with series 0xFF is treated as a card without a number.
    if (word == 0xFFFF && series == 0xFF) return DecodeResult::Bad("no kind-5 card number");
    card.CardNumber = Kind5Number(word, series);
    card.AltNumber = Kind5Number(b.BigEndian(0x11, 2), b.At(0x1C));

    // Kind 5 stores no clear record, so Clear gets time 0; Special sets only Time and leaves the
    // other fields at their defaults.
    card.Clear = Special(0);
    card.Start = Special(Time16(b, 0x13));
    card.Check = Special(Time16(b, 0x19));
    card.Finish = Special(Time16(b, 0x15));

    int count = b.At(0x17);
    // A count of 0 or above 37 is not trusted and becomes 1, meaning no punches.
    if (count == 0 || count > kMaxKind5Count) count = 1;
    card.PunchCount = static_cast<uint8_t>(count);
    for (int i = 1; i < count; ++i) {
        TSIPunch& p = card.Punches[static_cast<size_t>(i)];
        p = TSIPunch{};
        if (i <= 30) {
            // Records are 3 bytes (code, then 16-bit time), and after every five records one byte
            // is skipped. Example: i = 6 gives 0x21 + 15 + 1 = 0x31. The skipped bytes at 0x20,
            // 0x30, and so on, are the ones read below for punches 31 to 36.
            const size_t at = 0x21 + 3 * static_cast<size_t>(i - 1) + static_cast<size_t>(i - 1) / 5;
            p.Code = b.At(at);
            p.Time = Time16(b, at + 1);
        } else {
            // Punches 31 to 36 store only a code, at the first byte of each 16-byte row (i = 31
            // reads 0x20, i = 36 reads 0x70), so their time is NoTime.
            p.Code = b.At(0x20 + 16 * static_cast<size_t>(i - 31));
            p.Time = NoTime;
        }
    }
    return DecodeResult::Good();
}

}  // namespace orv
