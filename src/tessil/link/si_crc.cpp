// SICRC: the station's CRC, computed word by word as the station firmware does.
#include "tessil/link/si_crc.h"

namespace orv {

uint16_t SICRC(const uint8_t* d, size_t n) {
    if (n < 2) return 0;
    uint16_t crc = static_cast<uint16_t>(d[0] << 8 | d[1]);
    if (n == 2) return crc;
    size_t used = 2;
    for (size_t k = 1; k <= n / 2; ++k) {
        uint16_t w;
        if (k < n / 2) {
            w = static_cast<uint16_t>(d[used] << 8 | d[used + 1]);
            used += 2;
        } else {
            // Last round: a lone trailing byte goes high, an even length feeds a zero word.
            w = (n % 2 == 1) ? static_cast<uint16_t>(d[n - 1] << 8) : 0;
        }
        for (int bit = 0; bit < 16; ++bit) {
            const bool top = crc & 0x8000;
            crc = static_cast<uint16_t>(crc << 1);
            if (w & 0x8000) crc = static_cast<uint16_t>(crc + 1);
            if (top) crc ^= 0x8005;
            w = static_cast<uint16_t>(w << 1);
        }
    }
    return crc;
}

}  // namespace orv
