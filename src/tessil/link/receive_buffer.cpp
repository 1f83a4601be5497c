// The reassembly steps run on every received chunk before a reply is dispatched.
#include "tessil/link/receive_buffer.h"

#include <algorithm>

#include "tessil/link/station_bytes.h"

namespace orv {

namespace {
// STX, command, length 6, station code (2), card number (4), CRC (2), ETX.
constexpr size_t kExtCardOutSize = 12;
}  // namespace

size_t ReceiveBuffer::LastEtx() const {
    for (size_t i = b_.size(); i > 0; --i)
        if (b_[i - 1] == si::ETX) return i;
    return 0;
}

ReceiveStep ReceiveBuffer::Feed(const Bytes& chunk) {
    Append(b_, chunk);
    if (b_.size() >= 2 && b_[0] == si::WAKEUP && b_[1] == si::STX) b_.erase(b_.begin());

    if (b_.empty()) return ReceiveStep::Empty;
    if ((b_.size() == 1 && b_[0] == si::NAK) || b_[0] != si::STX) {
        b_.clear();
        const bool chunkIsNak = chunk.size() == 1 && chunk[0] == si::NAK;
        return chunkIsNak ? ReceiveStep::Nak : ReceiveStep::Discarded;
    }

    // A card-out message ends what was buffered before it; what follows it (the next card put in while the
    // program was busy) stays for the next step.
    static const uint8_t kCardOut[] = {si::STX, 'F', 'O', si::ETX};
    const auto legacyOut = std::search(b_.begin(), b_.end(), std::begin(kCardOut), std::end(kCardOut));
    if (legacyOut != b_.end()) {
        b_.erase(b_.begin(), legacyOut + std::size(kCardOut));
        return ReceiveStep::CardRemoved;
    }
    if (b_.size() >= 3 && b_[1] == si::kExtCardOut && b_[2] == 0x06) {
        if (b_.size() >= kExtCardOutSize && b_[kExtCardOutSize - 1] == si::ETX) {
            b_.erase(b_.begin(), b_.begin() + kExtCardOutSize);
            return ReceiveStep::CardRemoved;
        }
        if (b_.back() == si::ETX) {
            b_.clear();
            return ReceiveStep::CardRemoved;
        }
    }

    const size_t e = LastEtx();
    if (!(b_.size() > 3 && e > 3)) return ReceiveStep::Incomplete;
    return ReceiveStep::Ready;
}

}  // namespace orv
