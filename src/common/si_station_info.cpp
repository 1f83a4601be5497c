// System data of a SPORTident station: the legacy record and the station information.
#include "common/si_station_info.h"

#include <cstdio>

#include "common/utf8.h"

namespace orv {

namespace {

// Every read goes through here, which is how input shorter than the layout reads as zeros past its
// end.
uint8_t At(std::span<const uint8_t> b, size_t i) { return i < b.size() ? b[i] : 0; }

// Big-endian: bytes 0x12 and 0x34 give 0x1234; Be32 joins two such halves the same way.
uint32_t Be16(std::span<const uint8_t> b, size_t i) { return (uint32_t{At(b, i)} << 8) | At(b, i + 1); }

uint32_t Be32(std::span<const uint8_t> b, size_t i) { return (Be16(b, i) << 16) | Be16(b, i + 2); }

// Three bytes hold the two hex digits and the terminating NUL.
std::string Hex2(uint8_t v) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", v);
    return buf;
}

}  // namespace

TBSMSystemData ParseBSMSystemData(std::span<const uint8_t> b) {
    TBSMSystemData d;
    d.SerialHigh = Be16(b, 0x00);
    d.SerialLow = Be16(b, 0x02);
    d.Raw05 = At(b, 0x05);
    d.Raw06 = At(b, 0x06);
    d.Raw07 = At(b, 0x07);
    d.Raw08 = At(b, 0x08);
    d.Raw09 = At(b, 0x09);
    d.Raw0A = At(b, 0x0A);
    d.Raw0B = At(b, 0x0B);
    d.ModelByte = At(b, 0x0C);
    d.Raw0D = At(b, 0x0D);
    d.ModelNibble = d.ModelByte & 0x0F;
    // With model nibble 7 or above the two halves form one 32-bit serial, e.g. 0x0001 and 0x86A0
    // give 100000, and both serial fields then hold that number.
    if (d.ModelNibble >= 7) {
        d.SerialLow = d.SerialHigh * 65536 + d.SerialLow;
        d.SerialHigh = d.SerialLow;
    }
    // Set only after every field has been read.
    d.Flag = 1;
    return d;
}

TStationInfo ParseStationInfo(std::span<const uint8_t> b) {
    TStationInfo s;
    s.SerialHigh = Be16(b, 0x00);
    s.Serial = Be16(b, 0x02);
    s.ModelNibble = At(b, 0x0C) & 0x0F;
    if (s.ModelNibble >= 7) {
        s.Serial = s.SerialHigh * 65536 + s.Serial;
        s.SerialHigh = s.Serial;
    }
    const char fw[3] = {static_cast<char>(At(b, 0x05)), static_cast<char>(At(b, 0x06)),
                        static_cast<char>(At(b, 0x07))};
    // The three firmware bytes are read as Latin-1 and converted, so Firmware holds UTF-8.
    s.Firmware = Latin1ToUtf8(std::string_view(fw, 3));
    s.Mode = At(b, 0x71);
    s.ModelHigh = At(b, 0x0B);
    s.ModelLow = At(b, 0x0C);
    s.Raw04 = At(b, 0x04);
    // Codes above 255 keep their bits 8-9 in bits 6-7 of 0x73.
    s.StationCode = (uint32_t{At(b, 0x73)} >> 6) << 8 | At(b, 0x72);
    // Scales the 16-bit value into 0..5, e.g. 0x8000 gives 2.5.
    s.Scaled50 = static_cast<float>(Be16(b, 0x50) * 5.0 / 65536.0);
    s.Raw34 = Be32(b, 0x34);
    s.Raw18 = Be32(b, 0x18);
    s.Raw15 = {At(b, 0x15), At(b, 0x16), At(b, 0x17)};
    s.Raw08 = {At(b, 0x08), At(b, 0x09), At(b, 0x0A)};
    // Built from bytes 0x1C, 0x1D, 0x21 and 0x22, which are not adjacent in the image.
    s.BackupPointer = (uint32_t{At(b, 0x1C)} << 24) | (uint32_t{At(b, 0x1D)} << 16) |
                      (uint32_t{At(b, 0x21)} << 8) | At(b, 0x22);
    s.Protocol = At(b, 0x74);
    s.IsReadout = s.Mode == 5 || s.Mode == 11;
    // Bits 0, 1 and 2 of the protocol byte each switch on one feature.
    s.Extended = (s.Protocol & 0x01) != 0;
    s.AutoSend = (s.Protocol & 0x02) != 0;
    s.Handshake = (s.Protocol & 0x04) != 0;
    s.MemoryKb = At(b, 0x0D);
    // Four hex digits, high byte first, e.g. 0x8F and 0x77 give "8F77".
    s.ModelText = Hex2(s.ModelHigh) + Hex2(s.ModelLow);
    s.Flag33 = At(b, 0x33) == 0xFF;
    return s;
}

}  // namespace orv
