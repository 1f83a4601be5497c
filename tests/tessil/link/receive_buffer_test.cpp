// Reassembly of station replies from arbitrary chunk splits.
#include <gtest/gtest.h>

#include <random>

#include "tessil/link/frames.h"
#include "tessil/link/receive_buffer.h"

namespace orv {
namespace {

// Feed reports what each chunk did; bytes that cannot start a reply are thrown away, so Size stays
// 0.
TEST(ReceiveBuffer, GarbageIsDiscardedAndNakReported) {
    ReceiveBuffer rb;
    EXPECT_EQ(rb.Feed({}), ReceiveStep::Empty);
    EXPECT_EQ(rb.Feed({0x41, 0x42}), ReceiveStep::Discarded);
    EXPECT_EQ(rb.Size(), 0u);
    // A chunk that is exactly one NAK (0x15) is reported as Nak and is not kept.
    EXPECT_EQ(rb.Feed({0x15}), ReceiveStep::Nak);
    EXPECT_EQ(rb.Size(), 0u);
    EXPECT_EQ(rb.Feed({0x15, 0x15}), ReceiveStep::Discarded);  // only a lone NAK chunk asks for a resend
}

TEST(ReceiveBuffer, WakeUpBeforeStxIsDropped) {
    ReceiveBuffer rb;
    // The FF before STX is dropped; STX and what follows are kept, and the step is Incomplete
    // until the reply ends.
    EXPECT_EQ(rb.Feed({0xFF, 0x02, 0x70}), ReceiveStep::Incomplete);
    EXPECT_EQ(rb.Data(), (Bytes{0x02, 0x70}));
}

// Card removal is recognised both as the short STX 'F' 'O' ETX text and as an extended 0xE7 frame.
TEST(ReceiveBuffer, CardOutInBothForms) {
    ReceiveBuffer rb;
    EXPECT_EQ(rb.Feed({0x02, 'F', 'O', 0x03}), ReceiveStep::CardRemoved);
    // Behind another partial reply it still counts.
    EXPECT_EQ(rb.Feed({0x02, 0x31, 0x00}), ReceiveStep::Incomplete);
    EXPECT_EQ(rb.Feed({0x02, 'F', 'O', 0x03}), ReceiveStep::CardRemoved);
    const Bytes out = ExtendedCommand(0xE7, {0x00, 0x01, 0x00, 0x01, 0x02, 0x03});
    // The E7 frame is split after 5 bytes: the first part is Incomplete and the second completes
    // the removal.
    EXPECT_EQ(rb.Feed(Bytes(out.begin(), out.begin() + 5)), ReceiveStep::Incomplete);
    EXPECT_EQ(rb.Feed(Bytes(out.begin() + 5, out.end())), ReceiveStep::CardRemoved);
    // What follows the card-out in the same chunk (the next card's message) stays.
    const Bytes in = ExtendedCommand(0xE6, {0x00, 0x01, 0x00, 0x07, 0xA1, 0x49});
    // For each removal form, the 0xE6 frame that follows it in the same chunk must remain as Data;
    // Clear resets the buffer between the two rounds.
    for (const Bytes& removed : {out, Bytes{0x02, 'F', 'O', 0x03}}) {
        Bytes both = removed;
        both.insert(both.end(), in.begin(), in.end());
        EXPECT_EQ(rb.Feed(both), ReceiveStep::CardRemoved);
        EXPECT_EQ(rb.Data(), in);
        rb.Clear();
    }
}

TEST(ReceiveBuffer, ReadyOnlyOnceAFrameWithEtxIsIn) {
    Bytes data(131);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);  // includes 0x03 bytes inside
    // The payload holds 0x03 bytes, so the 137-byte frame is complete only at its real ETX and not
    // at the first 0x03.
    const Bytes frame = ExtendedCommand(0xE1, data);
    // The fixed seed 7 makes the chunk sizes (1 to 40 bytes) the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        ReceiveBuffer rb;
        size_t pos = 0;
        ReceiveStep last = ReceiveStep::Empty;
        while (pos < frame.size()) {
            const size_t n = std::min(frame.size() - pos, size_t(1 + rng() % 40));
            last = rb.Feed(Bytes(frame.begin() + pos, frame.begin() + pos + n));
            pos += n;
            ASSERT_NE(last, ReceiveStep::Discarded);
        }
        EXPECT_EQ(last, ReceiveStep::Ready);
        EXPECT_EQ(rb.Data(), frame);
        // LastEtx equals 137, one past the ETX at index 136.
        EXPECT_EQ(rb.LastEtx(), frame.size());
    }
}

}  // namespace
}  // namespace orv
