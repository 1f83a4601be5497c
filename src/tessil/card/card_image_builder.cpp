// Card memory images built from card data, laid out as each card kind stores them.
#include "tessil/card/card_image_builder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tessil/card/card_read_plan.h"

namespace orv {

namespace {

using Bytes = std::vector<uint8_t>;

// The high byte is written first. at() throws std::out_of_range if the two bytes do not fit in m.
void Put16(Bytes& m, size_t at, uint32_t v) {
    m.at(at) = static_cast<uint8_t>(v >> 8);
    m.at(at + 1) = static_cast<uint8_t>(v);
}

// The lowest byte goes into the last position: v = 0x123456 with len 3 writes 12 34 56.
void PutBE(Bytes& m, size_t at, uint32_t v, int len) {
    for (int i = len - 1; i >= 0; --i, v >>= 8) m.at(at + static_cast<size_t>(i)) = static_cast<uint8_t>(v);
}

// The range is half-open, [from, to).
void Fill(Bytes& m, size_t from, size_t to, uint8_t v) { std::fill(m.begin() + from, m.begin() + to, v); }

// NoTime is exempt; any other time must lie in [0, limit).
void CheckTime(const TSIPunch& p, int32_t limit, const char* what) {
    if (p.Time != NoTime && (p.Time < 0 || p.Time >= limit))
        throw CardBuildError(std::string(what) + " time " + std::to_string(p.Time) + " cannot be stored");
}

// UTF-8 text to card bytes (Windows-1252 as Latin-1; other characters become '?').
Bytes CardBytes(std::string_view text) {
    // The lead byte gives the sequence length, and each continuation byte adds six bits: "é" (C3
    // A9) becomes 0xE9, while "€" (E2 82 AC) is 0x20AC and becomes '?'. A sequence cut short at
    // the end of the text stops the loop.
    Bytes out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        size_t len = 1;
        if ((c & 0xE0) == 0xC0) cp = c & 0x1F, len = 2;
        else if ((c & 0xF0) == 0xE0) cp = c & 0x0F, len = 3;
        else if ((c & 0xF8) == 0xF0) cp = c & 0x07, len = 4;
        for (size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
        out.push_back(cp <= 0xFF ? static_cast<uint8_t>(cp) : static_cast<uint8_t>('?'));
        i += len;
    }
    return out;
}

// 4-byte record; subSecond records (Code 0, Tenths > 0) carry the 1/256 seconds in CN.
void PutPunch4(Bytes& m, size_t at, const TSIPunch& p, bool subSecond) {
    // An absent record is four 0xEE bytes.
    if (p.Time == NoTime) {
        Fill(m, at, at + 4, 0xEE);
        return;
    }
    CheckTime(p, 86400, "punch");
    if (p.Code > 1023) throw CardBuildError("control code " + std::to_string(p.Code) + " above 1023");
    // The time is stored on a 12-hour clock with a PM flag: 50000 s sets pm and stores 6800.
    const bool pm = p.Time >= 43200;
    // The flag byte is built with the week counter in bits 4-5, the day of week in bits 1-3, and
    // PM in bit 0.
    uint8_t ptd = static_cast<uint8_t>(((p.WeekCounter & 3) << 4) | ((p.DayOfWeek & 7) << 1) | (pm ? 1 : 0));
    uint8_t cn = static_cast<uint8_t>(p.Code & 0xFF);
    // A sub-second record sets bit 7 and puts the tenths in CN as 1/256 seconds, rounded up: 5
    // tenths give (1280 + 9) / 10 = 128.
    if (subSecond && p.Code == 0 && p.Tenths > 0) {
        if (p.Tenths > 9) throw CardBuildError("tenths above 9");
        ptd |= 0x80;
        cn = static_cast<uint8_t>((p.Tenths * 256 + 9) / 10);
    } else {
        // Otherwise bits 8-9 of the code go into bits 6-7 of the flag byte: code 300 (0x12C) adds
        // 0x40, and CN holds 0x2C.
        ptd |= static_cast<uint8_t>((p.Code >> 8) << 6);
    }
    m.at(at) = ptd;
    m.at(at + 1) = cn;
    Put16(m, at + 2, static_cast<uint32_t>(p.Time % 43200));
}

// The layout is code in byte 0, PM in byte 4, the 12-hour time in bytes 5-6, and 1/256 seconds in
// byte 7; the rest is zero. NoTime passes CheckTime, so it is rejected separately on the next
// line.
void PutPunch8(Bytes& m, size_t at, const TSIPunch& p) {
    CheckTime(p, 86400, "punch");
    if (p.Time == NoTime) throw CardBuildError("an 8-byte punch record needs a time");
    if (p.Code > 255) throw CardBuildError("control code " + std::to_string(p.Code) + " above 255");
    if (p.Tenths > 9) throw CardBuildError("tenths above 9");
    Fill(m, at, at + 8, 0);
    m.at(at) = static_cast<uint8_t>(p.Code);
    m.at(at + 4) = p.Time >= 43200 ? 1 : 0;
    Put16(m, at + 5, static_cast<uint32_t>(p.Time % 43200));
    m.at(at + 7) = static_cast<uint8_t>((p.Tenths * 256 + 9) / 10);
}

// Fixed owner layout into 128 bytes at `at`; fields padded with blanks.
void PutFixedOwner(Bytes& m, size_t at, const std::array<std::string, kOwnerTextCount>& texts) {
    // Slots are 1-based, inclusive byte ranges paired with 1-based text numbers: {45, 80, 4} puts
    // texts[3] into offsets at+44..at+79 (36 bytes), cutting longer text.
    struct Slot { size_t from, to; int text; };
    static constexpr Slot kSlots[] = {{1, 20, 1}, {21, 40, 2}, {41, 44, 5}, {45, 80, 4}, {81, 96, 6}, {97, 112, 7}};
    Fill(m, at, at + 128, 0);
    for (const Slot& s : kSlots) {
        Fill(m, at + s.from - 1, at + s.to, ' ');
        Bytes b = CardBytes(texts[static_cast<size_t>(s.text - 1)]);
        b.resize(std::min(b.size(), s.to - s.from + 1));
        std::copy(b.begin(), b.end(), m.begin() + static_cast<std::ptrdiff_t>(at + s.from - 1));
    }
}

// Separated owner layout: fields 1, 2, 3, 5, 11 = OwnerText2, 1, 3, 4, 5, each followed by
// ";", stopping after the last non-empty one; the rest of the area is zero.
void PutSeparatedOwner(Bytes& m, size_t at, size_t len, const std::array<std::string, kOwnerTextCount>& texts) {
    // Fields that are not filled stay empty but still get their ";" when a later field is used: if
    // texts[4] is set, all eleven separators are written. With only texts[1] and texts[0] set, the
    // result is "t1;t0;".
    std::array<std::string, 11> fields;
    fields[0] = texts[1];
    fields[1] = texts[0];
    fields[2] = texts[2];
    fields[4] = texts[3];
    fields[10] = texts[4];
    size_t used = 0;
    for (size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].empty()) used = i + 1;
    Bytes area;
    for (size_t i = 0; i < used; ++i) {
        std::string f = fields[i];
        // A ';' inside a value becomes ',' so that it cannot split the field.
        std::replace(f.begin(), f.end(), ';', ',');
        const Bytes b = CardBytes(f);
        area.insert(area.end(), b.begin(), b.end());
        area.push_back(';');
    }
    // The area is cut at len, which can end in the middle of a field or drop later separators.
    area.resize(std::min(area.size(), len));
    Fill(m, at, at + len, 0);
    std::copy(area.begin(), area.end(), m.begin() + static_cast<std::ptrdiff_t>(at));
}

// The limit depends on the card number as well as the kind, because kind 6 allows a different
// maximum for numbers from 6000000 to 6999999.
void CheckPunchCount(const CardContent& s) {
    const int max = MaxPunchesOf(s.kind, s.number);
    if (static_cast<int>(s.punches.size()) > max)
        throw CardBuildError("kind " + std::to_string(s.kind) + " holds at most " + std::to_string(max) + " punches");
}

// Each listed card block is copied from m at its own index times 128, or for kind 6 at the slot
// Kind6Slot gives; m must reach the end of every slot used.
CardImage Blocks(int kind, const Bytes& m, std::initializer_list<int> cardBlocks, bool kind6Slots) {
    CardImage image;
    image.kind = kind;
    for (int block : cardBlocks) {
        const size_t at = static_cast<size_t>(kind6Slots ? Kind6Slot(block) : block) * kCardBlockSize;
        CardBlock data;
        std::copy(m.begin() + static_cast<std::ptrdiff_t>(at),
                  m.begin() + static_cast<std::ptrdiff_t>(at + kCardBlockSize), data.begin());
        image.blocks[block] = data;
    }
    return image;
}

// An absent time is stored as 0xEEEE; any other time is stored in seconds modulo 12 hours.
uint32_t Kind5Time(const TSIPunch& p) {
    if (p.Time == NoTime) return 0xEEEE;
    CheckTime(p, 86400, "kind-5");
    return static_cast<uint32_t>(p.Time % 43200);
}

CardImage BuildKind5(const CardContent& s) {
    // A number up to 65535 is stored as itself with series 1. A larger one is split into series =
    // number / 100000 and word = the remainder: 212345 gives series 2 and word 12345, while 270000
    // (word 70000) throws.
    const auto encode = [](int32_t number, const char* what) -> std::pair<uint32_t, uint8_t> {
        if (number >= 0 && number <= 0xFFFF) return {static_cast<uint32_t>(number), 1};
        const int32_t series = number / 100000, word = number % 100000;
        if (number < 0 || series < 2 || series > 255 || word > 0xFFFF)
            throw CardBuildError(std::string("kind-5 ") + what + " " + std::to_string(number) + " cannot be stored");
        return {static_cast<uint32_t>(word), static_cast<uint8_t>(series)};
    };
    Bytes m(kCardBlockSize, 0);
    const auto [word, series] = encode(s.number, "number");
    Put16(m, 4, word);
    m[6] = series;
    const auto [altWord, altSeries] = encode(s.altNumber, "second number");
    Put16(m, 0x11, altWord);
    m[0x1C] = altSeries;
    Put16(m, 0x13, Kind5Time(s.start));
    Put16(m, 0x15, Kind5Time(s.finish));
    Put16(m, 0x19, Kind5Time(s.check));
    // Byte 0x17 holds the punch count plus one.
    m[0x17] = static_cast<uint8_t>(s.punches.size() + 1);
    for (size_t k = 0; k < s.punches.size(); ++k) {
        const TSIPunch& p = s.punches[k];
        if (p.Code > 255) throw CardBuildError("kind-5 control code above 255");
        const size_t i = k + 1;
        // The first 30 punches use 3-byte records, five per 16-byte row, each row skipping its
        // first byte: punch 6 lands at 0x21 + 15 + 1 = 0x31. Punches 31 to 36 store only their
        // code, in those skipped bytes 0x20, 0x30, ..., 0x70.
        if (i <= 30) {
            const size_t at = 0x21 + 3 * (i - 1) + (i - 1) / 5;
            m[at] = static_cast<uint8_t>(p.Code);
            Put16(m, at + 1, Kind5Time(p));
        } else {
            m[0x20 + 16 * (i - 31)] = static_cast<uint8_t>(p.Code);
        }
    }
    return Blocks(5, m, {0}, false);
}

CardImage BuildKind6(const CardContent& s) {
    // The number is written as four unsigned bytes at offset 10, so a negative value is refused
    // first.
    if (s.number < 0) throw CardBuildError("negative card number");
    Bytes m(8 * kCardBlockSize, 0);
    Fill(m, 4, 8, 0xED);
    m[8] = s.raw8;
    m[9] = s.raw9;
    PutBE(m, 10, static_cast<uint32_t>(s.number), 4);
    PutPunch4(m, 0x14, s.finish, true);
    PutPunch4(m, 0x18, s.start, true);
    PutPunch4(m, 0x1C, s.check, false);
    PutPunch4(m, 0x20, s.clear, false);
    PutBE(m, 0x28, static_cast<uint32_t>(s.altNumber), 4);
    PutFixedOwner(m, 0x30, s.ownerTexts);
    Fill(m, 0x100, m.size(), 0xEE);
    // Numbers 6000000 to 6999999 use 8-byte records, and the stored count treats each as two
    // 4-byte slots: 3 punches give 7.
    const bool wide = s.number / 1000000 == 6;
    const size_t n = wide ? 2 * s.punches.size() + 1 : s.punches.size() + 1;
    m[0x12] = m[0x13] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < s.punches.size(); ++i) {
        if (wide)
            PutPunch8(m, 0x100 + 8 * i, s.punches[i]);
        else
            PutPunch4(m, 0x100 + 4 * i, s.punches[i], false);
    }
    return Blocks(6, m, {0, 1, 2, 3, 4, 5, 6, 7}, true);
}

CardImage BuildKind8Family(const CardContent& s) {
    struct Layout { uint8_t nibble; size_t firstPunch; bool wide; };
    // BuildCardImage sends only 8, 9, 15, 40 and 60 here, so the last branch is kind 15.
    const Layout l = s.kind == 9    ? Layout{1, 0x38, false}
                     : s.kind == 8  ? Layout{2, 0x88, false}
                     : s.kind == 40 ? Layout{4, 0xB0, false}
                     : s.kind == 60 ? Layout{6, 0x38, true}
                                    : Layout{0x0F, 0x200, false};
    const bool k15 = s.kind == 15;
    // The number has to fit the three bytes written at 0x19.
    if (s.number < 0 || s.number > 0xFFFFFF) throw CardBuildError("card number " + std::to_string(s.number) + " above 24 bits");
    // This family has no place for a check record, so a check time is refused rather than dropped.
    if (s.check.Time != NoTime)
        throw CardBuildError("kind-" + std::to_string(s.kind) + " cards have no check record");
    // Kind 15 gets all 8 blocks, and the others get blocks 0 and 1 (256 bytes).
    Bytes m((k15 ? 8 : 2) * kCardBlockSize, 0);
    // These cards hold EA EA EA EA in bytes 4-7 of block 0.
    Fill(m, 4, 8, 0xEA);
    PutPunch4(m, 0x08, s.clear, false);
    PutPunch4(m, 0x0C, s.start, true);
    PutPunch4(m, 0x10, s.finish, true);
    // Unlike kinds 5 and 6, the count stored here is the plain number of punches.
    m[0x16] = static_cast<uint8_t>(s.punches.size());
    m[0x18] = l.nibble;
    PutBE(m, 0x19, static_cast<uint32_t>(s.number), 3);
    // The owner area runs from 0x20 up to the first punch: 0x68 bytes for kind 8, and 0x18 bytes
    // for kinds 9 and 60.
    PutSeparatedOwner(m, 0x20, l.firstPunch - 0x20, s.ownerTexts);
    Fill(m, l.firstPunch, m.size(), 0xEE);
    for (size_t i = 0; i < s.punches.size(); ++i) {
        if (l.wide)
            PutPunch8(m, l.firstPunch + 8 * i, s.punches[i]);
        else
            PutPunch4(m, l.firstPunch + 4 * i, s.punches[i], false);
    }
    // Every image in the family is given detection kind 8, and the series nibble written at 0x18
    // tells the kinds apart.
    return k15 ? Blocks(8, m, {0, 1, 2, 3, 4, 5, 6, 7}, false) : Blocks(8, m, {0, 1}, false);
}

}  // namespace

// Unknown kinds give 0, but BuildCardImage rejects them before calling this through
// CheckPunchCount.
int MaxPunchesOf(int kind, int32_t number) {
    switch (kind) {
        case 5: return 36;
        case 6: return number / 1000000 == 6 ? 96 : kMaxCardPunches;
        case 8: return 30;
        case 9: return 50;
        case 15: return 128;
        case 40: return 20;
        case 60: return 25;
        default: return 0;
    }
}

// The punch count is checked before any bytes are laid out, so a card with too many punches throws
// CardBuildError without building anything.
CardImage BuildCardImage(const CardContent& content) {
    switch (content.kind) {
        case 5: CheckPunchCount(content); return BuildKind5(content);
        case 6: CheckPunchCount(content); return BuildKind6(content);
        case 8:
        case 9:
        case 15:
        case 40:
        case 60: CheckPunchCount(content); return BuildKind8Family(content);
        default: throw CardBuildError("unknown card kind " + std::to_string(content.kind));
    }
}

}  // namespace orv
