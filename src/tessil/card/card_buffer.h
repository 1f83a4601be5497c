// The card buffer a decoder reads: the blocks of a card image laid out per kind, with
// bounds-checked access so that no count or offset on the card can read past its end.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace orv {

// An offset or count on the card points outside the buffer.
class CardBoundsError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class CardBuffer {
public:
    explicit CardBuffer(size_t size) : bytes_(size, 0) {}

    size_t size() const { return bytes_.size(); }
    uint8_t At(size_t offset) const;
    // len bytes from offset; throws CardBoundsError when they do not all lie in the buffer.
    std::span<const uint8_t> Slice(size_t offset, size_t len) const;
    // Bytes from offset to the end of the buffer (empty past the end).
    std::span<const uint8_t> Tail(size_t offset) const;
    // Big-endian number of len (1..4) bytes.
    uint32_t BigEndian(size_t offset, size_t len) const;

    void Put(size_t offset, std::span<const uint8_t> data);

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace orv
