// Reassembly of received chunks into one station reply: the buffer persists between chunks and tells the station
// component whether a reply is ready for dispatch, was discarded, or announced the card's removal.
#pragma once
#include <cstddef>

#include "tessil/link/bytes.h"

namespace orv {

enum class ReceiveStep {
    Empty,        // nothing buffered
    Discarded,    // garbage or a NAK was thrown away
    Nak,          // the chunk itself was a NAK (the caller resends its last command)
    CardRemoved,  // a card-out message was seen; the buffer keeps only what followed it
    Incomplete,   // wait for more bytes
    Ready,        // a reply starting with STX and holding an ETX is ready for dispatch
};

class ReceiveBuffer {
public:
    // Appends a chunk and runs the reassembly steps up to dispatch.
    ReceiveStep Feed(const Bytes& chunk);

    const Bytes& Data() const { return b_; }
    size_t Size() const { return b_.size(); }
    // 1-based position of the last ETX; 0 when there is none.
    size_t LastEtx() const;
    // 1-based byte access; 0 outside the buffer.
    uint8_t At(size_t pos) const { return pos >= 1 && pos <= b_.size() ? b_[pos - 1] : 0; }
    void Clear() { b_.clear(); }

private:
    Bytes b_;
};

}  // namespace orv
