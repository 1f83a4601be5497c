// Station frames in both protocol forms: extended frames (length byte and CRC), legacy frames (DLE stuffing)
// and the additive checksums of the two legacy card replies.
#pragma once
#include <cstddef>

#include "tessil/link/bytes.h"

namespace orv {

// STX + body + SICRC(body) + ETX; body = command, length, data.
Bytes FrameExtended(const Bytes& body);

// Builds an extended frame from a command and its data (the length byte is added).
Bytes ExtendedCommand(uint8_t command, const Bytes& data = {});

// True when the two bytes before the final ETX equal SICRC of the bytes from the command byte to the last data
// byte. A frame shorter than STX, command, length, CRC, ETX is never valid.
bool CheckExtended(const Bytes& frame);

// The bytes between the first and the last byte of the frame with the DLE stuffing removed: a DLE before a byte
// below 0x20 is dropped (DLE DLE yields one DLE).
Bytes Unstuff(const Bytes& frame);

// DLE inserted before every byte below 0x20.
Bytes Stuff(const Bytes& bytes);

// A legacy frame: STX, command, stuffed parameters, ETX.
Bytes LegacyFrame(uint8_t command, const Bytes& params = {});

// Sum of bytes first..last (1-based, inclusive) modulo 256.
uint8_t AdditiveSum(const Bytes& reply, size_t first, size_t last);

// The kind-5 legacy card reply (unstuffed, 131 bytes): sum of bytes 2..130 equals byte 131.
bool CheckLegacyKind5(const Bytes& reply);

// The kind-6 legacy card reply (unstuffed, 132 or 400 bytes): sum of bytes 2..131 equals byte 132; in a 400-byte
// triple only the first block is summed.
bool CheckLegacyKind6(const Bytes& reply);

}  // namespace orv
