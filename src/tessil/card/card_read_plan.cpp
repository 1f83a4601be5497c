// Block sequences of kind-6 and kind-15 cards.
#include "tessil/card/card_read_plan.h"

namespace orv {

int PunchCountOf6(std::span<const uint8_t> block0) {
    if (block0.size() < 0x14) return 1;
    // Example: bytes 0x01 0x02 give raw 258, so 257 / 257.0 = 1, truncated to 1, plus 1 = 2. Raw 0
    // gives -1 / 257.0, which truncates toward zero to 0, so the result is 1.
    const int raw = block0[0x12] * 256 + block0[0x13];
    return static_cast<int>((raw - 1) / 257.0) + 1;
}

int Kind6NextBlock(int block) {
    switch (block) {
        case 0: return 6;
        case 6: return 7;
        case 7: return 2;
        case 2: return 3;
        case 3: return 4;
        case 4: return 5;
        default: return -1;
    }
}

int Kind6PunchesCovered(int block) {
    switch (block) {
        case 6: return 32;
        case 7: return 64;
        case 2: return 96;
        case 3: return 128;
        case 4: return 160;
        case 5: return 192;
        default: return 0;
    }
}

// Example: n = 33 after block 6 gives 33 <= 32 + 1, so the card is complete. Any n above 193 (more
// than block 5 covers) counts as complete after any block.
bool Kind6Complete(int n, int block) { return n <= Kind6PunchesCovered(block) + 1 || n > 193; }

int Kind6Slot(int block) {
    // Slot order puts blocks 6 and 7 right after 0 and 1, so punch data is contiguous in the
    // buffer in read order; kBlock below is the exact inverse of this table.
    static constexpr int kSlot[8] = {0, 1, 4, 5, 6, 7, 2, 3};
    return block >= 0 && block < 8 ? kSlot[block] : -1;
}

int Kind6BlockOfSlot(int slot) {
    static constexpr int kBlock[8] = {0, 1, 6, 7, 2, 3, 4, 5};
    return slot >= 0 && slot < 8 ? kBlock[slot] : -1;
}

int Kind15NextBlock(int block, int count) {
    if (block == 0) return 4;
    // Example: count 40 after block 4 gives 40 >= 32, so read block 5. After block 5, 40 >= 64
    // fails, so the result is -1. Block 7, or any block from 1 to 3, also gives -1.
    if (block >= 4 && block <= 6 && count >= block * 32 - 96) return block + 1;
    return -1;
}

}  // namespace orv
