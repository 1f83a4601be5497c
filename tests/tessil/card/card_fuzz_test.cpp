// Damaged card images: truncated block sets, flipped bytes and random blocks must decode
// or fail with BadData, never crash or read outside the card buffer. Built with the
// address and undefined-behaviour sanitizers.
#include <gtest/gtest.h>

#include <random>

#include "card_test_util.h"

using namespace orv;
using namespace orv::test;

namespace {

// Covers kinds 5, 6, 8, 9, 15, 40 and 60, with 0 to 192 punches and numbers from 1 up to 8000000,
// each with start, finish and seven owner texts.
std::vector<CardImage> Samples() {
    std::vector<CardImage> out;
    const struct { int kind; int32_t number; int punches; } contents[] = {
        {5, 312345, 36}, {5, 100, 0}, {6, 500000, 192}, {6, 6000001, 96}, {6, 1, 10},
        {8, 2000000, 30}, {9, 1000000, 50}, {40, 4000000, 20}, {60, 8000000, 25}, {15, 7000000, 128},
    };
    for (const auto& s : contents) {
        CardContent content;
        content.kind = s.kind;
        content.number = s.number;
        content.start = P(0, 36000, 5);
        content.finish = P(0, 40000);
        content.punches = Punches(s.punches, 36100);
        content.ownerTexts = {"Tamm", "Mari", "F", "Street", "Club", "6", "7"};
        out.push_back(BuildCardImage(content));
    }
    return out;
}

// Decoding must either succeed with a consistent card or report BadData with a reason.
void CheckDecode(const CardImage& image) {
    // In the JSON test PunchCount 2 lists one punch and 1 lists none, so 1 to 193 here spans 0 to
    // 192 punches; owner texts must stay within twice their kOwnerTextWidths entry.
    TSIKaart card;
    const DecodeResult r = DecodeCard(image, card);
    if (r.ok()) {
        EXPECT_GE(card.PunchCount, 1);
        EXPECT_LE(card.PunchCount, 193);
        for (int n = 1; n <= kOwnerTextCount; ++n)
            EXPECT_LE(OwnerText(card, n).size(), 2u * static_cast<size_t>(kOwnerTextWidths[n - 1]));
    } else {
        EXPECT_FALSE(r.reason.empty());
    }
}

}  // namespace

TEST(CardFuzz, MissingBlocks) {
    for (const CardImage& full : Samples()) {
        // every subset of the blocks present
        std::vector<int> numbers;
        for (const auto& [n, data] : full.blocks) numbers.push_back(n);
        // Each bit of mask keeps one block: three blocks give masks 0 to 7, eight images from none
        // to all. The shift needs fewer than 32 blocks.
        for (unsigned mask = 0; mask < (1u << numbers.size()); ++mask) {
            CardImage image{full.kind, {}};
            for (size_t i = 0; i < numbers.size(); ++i)
                if (mask & (1u << i)) image.blocks[numbers[i]] = full.blocks.at(numbers[i]);
            CheckDecode(image);
        }
    }
}

TEST(CardFuzz, EveryByteFlipped) {
    for (const CardImage& full : Samples()) {
        for (const auto& [n, data] : full.blocks) {
            for (size_t i = 0; i < kCardBlockSize; ++i) {
                // Five values per byte; the last, the original XOR 0x5A, always differs from the
                // original.
                for (uint8_t v : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0xEE}, uint8_t{0x80}, uint8_t(data[i] ^ 0x5A)}) {
                    // A fresh copy each time, so exactly one byte differs from a valid image.
                    CardImage image = full;
                    image.blocks[n][i] = v;
                    CheckDecode(image);
                }
            }
        }
    }
}

TEST(CardFuzz, RandomBlocksUnderEveryKind) {
    // The fixed seed makes the 3000 images the same on every run, so a failing one can be
    // reproduced.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        CardImage image;
        // The kind cycles through eight values, including 0, which no sample uses.
        image.kind = std::array{0, 5, 6, 8, 9, 15, 40, 60}[static_cast<size_t>(round % 8)];
        for (int b = 0; b <= kMaxCardBlock; ++b) {
            // Values below 64 leave a block out, about one block in four.
            if (byte(rng) < 64) continue;
            CardBlock data;
            // About 40 bytes in 256 are set to 0xEE; the rest take a uniform random value.
            for (auto& x : data) x = static_cast<uint8_t>(byte(rng) < 40 ? 0xEE : byte(rng));
            image.blocks[b] = data;
        }
        CheckDecode(image);
    }
}
