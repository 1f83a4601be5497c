// Frame building and checking for the station protocol.
#include "tessil/link/frames.h"

#include <cstdio>
#include <stdexcept>

#include "tessil/link/si_crc.h"
#include "tessil/link/station_bytes.h"

namespace orv {

std::string ToHex(const Bytes& b) {
    std::string out;
    // Room for the two hex digits and the terminating NUL.
    char buf[4];
    for (size_t i = 0; i < b.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", b[i]);
        // A blank goes only between pairs, so an empty input gives "" and one byte gives "4D".
        if (i) out += ' ';
        out += buf;
    }
    return out;
}

bool FromHex(const std::string& text, Bytes& out) {
    out.clear();
    // high holds the first digit of a pair until the second arrives; -1 means no digit is pending.
    // Blanks are skipped anywhere, so "0 2" parses as 0x02.
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\t') continue;
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else return false;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    // A leftover digit means the count was odd; out then keeps the bytes parsed before it.
    return high < 0;
}

Bytes FrameExtended(const Bytes& body) {
    Bytes f;
    f.reserve(body.size() + 4);
    f.push_back(si::STX);
    Append(f, body);
    // The CRC covers only the body (command, length, data) and is written high byte first.
    const uint16_t crc = SICRC(body);
    f.push_back(static_cast<uint8_t>(crc >> 8));
    f.push_back(static_cast<uint8_t>(crc & 0xFF));
    f.push_back(si::ETX);
    return f;
}

Bytes ExtendedCommand(uint8_t command, const Bytes& data) {
    // The length travels in a single byte.
    if (data.size() > 255) throw std::length_error("extended frame data longer than 255 bytes");
    Bytes body{command, static_cast<uint8_t>(data.size())};
    Append(body, data);
    return FrameExtended(body);
}

bool CheckExtended(const Bytes& frame) {
    // STX, command, length, CRC high, CRC low, ETX at least.
    if (frame.size() < 6) return false;
    const size_t crcPos = frame.size() - 3;
    // The CRC runs over indices 1 to crcPos-1; in a 6-byte frame that is the command and length
    // bytes.
    const uint16_t crc = SICRC(frame.data() + 1, crcPos - 1);
    return frame[crcPos] == (crc >> 8) && frame[crcPos + 1] == (crc & 0xFF);
}

Bytes Unstuff(const Bytes& frame) {
    Bytes out;
    if (frame.size() < 2) return out;
    out.reserve(frame.size());
    // The first and last bytes (STX and ETX) are left out of the result.
    const size_t end = frame.size() - 1;
    for (size_t i = 1; i < end; ++i) {
        // A DLE counts as an escape only when a byte below 0x20 follows it inside the frame; that
        // following byte is kept as data.
        if (frame[i] == si::DLE && i + 1 < end && frame[i + 1] < 0x20) ++i;
        out.push_back(frame[i]);
    }
    return out;
}

Bytes Stuff(const Bytes& bytes) {
    Bytes out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        if (b < 0x20) out.push_back(si::DLE);
        out.push_back(b);
    }
    return out;
}

Bytes LegacyFrame(uint8_t command, const Bytes& params) {
    Bytes f{si::STX, command};
    Append(f, Stuff(params));
    f.push_back(si::ETX);
    return f;
}

uint8_t AdditiveSum(const Bytes& reply, size_t first, size_t last) {
    unsigned sum = 0;
    // The 1-based positions map to reply[i-1], and last is clamped to the size. Example: (2, 130)
    // sums reply[1] through reply[129].
    for (size_t i = first; i <= last && i <= reply.size(); ++i) sum += reply[i - 1];
    return static_cast<uint8_t>(sum & 0xFF);
}

bool CheckLegacyKind5(const Bytes& reply) {
    return reply.size() == 131 && AdditiveSum(reply, 2, 130) == reply[130];
}

bool CheckLegacyKind6(const Bytes& reply) {
    // In the 400-byte form only the first 132-byte block is summed.
    if (reply.size() != 132 && reply.size() != 400) return false;
    return AdditiveSum(reply, 2, 131) == reply[131];
}

}  // namespace orv
