// Helpers for card tests: punch lists and a decode that must succeed.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "tessil/card/card_image_builder.h"
#include "tessil/card/decode_card.h"

namespace orv::test {

inline TSIPunch P(uint16_t code, int32_t time, uint8_t tenths = 0, uint8_t dow = 0, uint8_t week = 0) {
    return TSIPunch{code, week, dow, time, tenths};
}

// n punches with codes 31, 32, ... (wrapping below 256) one minute apart from 10:00:00 (+ offset).
inline std::vector<TSIPunch> Punches(int n, int32_t first = 36000) {
    std::vector<TSIPunch> out;
    for (int i = 0; i < n; ++i) out.push_back(P(static_cast<uint16_t>(31 + i % 200), first + 60 * i));
    return out;
}

inline TSIKaart MustDecode(const CardImage& image) {
    TSIKaart card;
    const DecodeResult r = DecodeCard(image, card);
    EXPECT_TRUE(r.ok()) << r.reason;
    return card;
}

inline std::vector<TSIPunch> ValidPunches(const TSIKaart& card) {
    return std::vector<TSIPunch>(card.Punches.begin() + 1, card.Punches.begin() + 1 + card.PunchTotal());
}

}  // namespace orv::test
