// Bounds-checked card buffer.
#include "tessil/card/card_buffer.h"

#include <algorithm>
#include <string>

namespace orv {

uint8_t CardBuffer::At(size_t offset) const {
    if (offset >= bytes_.size()) throw CardBoundsError("card offset " + std::to_string(offset) + " beyond memory");
    return bytes_[offset];
}

std::span<const uint8_t> CardBuffer::Slice(size_t offset, size_t len) const {
    // Checking len against size minus offset, after offset itself is known to fit, keeps
    // offset+len from overflowing size_t.
    if (offset > bytes_.size() || len > bytes_.size() - offset)
        throw CardBoundsError("card bytes " + std::to_string(offset) + "+" + std::to_string(len) + " beyond memory");
    return std::span<const uint8_t>(bytes_).subspan(offset, len);
}

std::span<const uint8_t> CardBuffer::Tail(size_t offset) const {
    // Unlike Slice, an offset past the end gives an empty span instead of throwing.
    if (offset >= bytes_.size()) return {};
    return std::span<const uint8_t>(bytes_).subspan(offset);
}

// Each byte shifts the value up by eight bits: bytes 01 02 give 0x0102 = 258, and len 0 gives 0.
// Reading goes through Slice, so out-of-range bytes throw CardBoundsError.
uint32_t CardBuffer::BigEndian(size_t offset, size_t len) const {
    uint32_t v = 0;
    for (uint8_t b : Slice(offset, len)) v = (v << 8) | b;
    return v;
}

// This uses the same overflow-safe bounds test as Slice; a block that would run past the buffer
// throws, and nothing is copied.
void CardBuffer::Put(size_t offset, std::span<const uint8_t> data) {
    if (offset > bytes_.size() || data.size() > bytes_.size() - offset)
        throw CardBoundsError("block beyond card buffer");
    std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace orv
