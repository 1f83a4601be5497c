// Which blocks a reader asks for, per card kind, and when a card is complete.
#pragma once
#include <cstdint>
#include <span>

namespace orv {

// Punch count plus one of a kind-6 card from bytes 0x12-0x13 of block 0:
// ((b12 * 256 + b13 - 1) / 257.0, truncated) + 1. A block shorter than 0x14 bytes gives 1.
int PunchCountOf6(std::span<const uint8_t> block0);

// Kind 6: the block read after `block` (0 -> 6 -> 7 -> 2 -> 3 -> 4 -> 5), or -1 after 5.
int Kind6NextBlock(int block);

// Kind 6: punches covered once `block` is in (6: 32, 7: 64, 2: 96, 3: 128, 4: 160, 5: 192;
// 0 for other blocks).
int Kind6PunchesCovered(int block);

// Kind 6: complete after `block` (not 0) for a punch count plus one of n.
bool Kind6Complete(int n, int block);

// Kind-6 buffer slot of a block (0->0, 1->1, 6->2, 7->3, 2->4, 3->5, 4->6, 5->7), -1 otherwise.
int Kind6Slot(int block);

// Kind 6: the block held in a buffer slot (inverse of Kind6Slot), -1 otherwise.
int Kind6BlockOfSlot(int slot);

// Kind 15: the block read after `block` (block 0 -> 4; after b in 4..6, b + 1 while
// count >= b * 32 - 96), or -1 when the card is complete. count is card byte 0x16.
int Kind15NextBlock(int block, int count);

}  // namespace orv
