// Records in which the card readout station carries what a SPORTident master station
// delivers: a decoded card (TSIKaart) with its punches (TSIPunch), a punch reported on its
// own (TPunchOut), the master's legacy system data (TBSMSystemData), the station
// information (TStationInfo) and the status and backup-layout enumerations.
// Card times are whole seconds after midnight of the punch day; NoTime marks a missing one.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// A missing card time (empty record, placeholder time).
inline constexpr int32_t NoTime = -99;

// Punches a card record can hold; per-kind limits are smaller.
inline constexpr int kMaxCardPunches = 192;

// Number of owner texts and the width (in characters) of each, OwnerText1 .. OwnerText11.
inline constexpr int kOwnerTextCount = 11;
inline constexpr std::array<int, kOwnerTextCount> kOwnerTextWidths = {20, 20, 4, 36, 4, 16, 16, 36, 20, 16, 8};

// One punch as stored in a card record.
struct TSIPunch {
    uint16_t Code = 0;        // control code 0..1023; 0 for a sub-second start or finish record
    uint8_t WeekCounter = 0;  // bits 4-5 of the day byte
    uint8_t DayOfWeek = 0;    // bits 1-3 of the day byte
    int32_t Time = 0;         // seconds after midnight, or NoTime
    uint8_t Tenths = 0;       // tenths of a second, 0 when the record carries none

    bool operator==(const TSIPunch&) const = default;
};

// A decoded card. Punches are indexed 1..192 as on the card (index 0 is unused);
// only Punches[1] .. Punches[PunchCount - 1] are valid.
struct TSIKaart {
    uint8_t CardKind = 0;  // 5, 6, 8, 9, 15, 40, 60; 0 when the series is unknown
    uint8_t Raw8 = 0;      // card bytes 8 and 9 of a kind-6 card, 0 otherwise
    uint8_t Raw9 = 0;
    int32_t CardNumber = 0;
    std::string OwnerText1, OwnerText2, OwnerText3, OwnerText4, OwnerText5, OwnerText6;
    std::string OwnerText7, OwnerText8, OwnerText9, OwnerText10, OwnerText11;
    int32_t AltNumber = 0;  // second number field of kind-5 and kind-6 cards
    TSIPunch Clear;
    TSIPunch Start;
    TSIPunch Check;
    TSIPunch Finish;
    uint8_t PunchCount = 1;  // stored punches plus one, never above 193
    std::array<TSIPunch, kMaxCardPunches + 1> Punches{};

    // Number of valid punches (PunchCount - 1, never negative).
    int PunchTotal() const { return PunchCount > 0 ? PunchCount - 1 : 0; }
};

// OwnerText<n> of a card, n = 1..11 (throws std::out_of_range otherwise).
std::string& OwnerText(TSIKaart& card, int n);
const std::string& OwnerText(const TSIKaart& card, int n);

// Stores a UTF-8 text as OwnerText<n>, cut to that field's width in characters.
void SetOwnerText(TSIKaart& card, int n, std::string_view text);

// Empties every owner text.
void ClearOwnerTexts(TSIKaart& card);

// One punch reported on its own (auto-send station, or a record of a control station's
// backup memory).
struct TPunchOut {
    int32_t CardNumber = 0;
    int32_t Time = 0;            // seconds after midnight
    uint8_t Aux = 0;             // tenths (extended), day byte >> 1 (legacy auto-send), 0 (backup)
    uint16_t Code = 0;           // control code
    uint32_t BackupAddress = 0;  // record address in the station's backup memory, 0 when not sent
    uint32_t Reserved = 0;
};

// The master station's legacy system data (reply to the legacy read of address 0).
struct TBSMSystemData {
    uint32_t SerialHigh = 0;  // system bytes 0x00-0x01 big-endian
    uint32_t SerialLow = 0;   // bytes 0x02-0x03; SerialHigh * 65536 + SerialLow when ModelNibble >= 7
    uint8_t Flag = 0;         // 1 once parsing has finished
    uint8_t Raw05 = 0, Raw06 = 0, Raw07 = 0, Raw08 = 0, Raw09 = 0, Raw0A = 0, Raw0B = 0;
    uint8_t ModelByte = 0;    // byte 0x0C
    uint8_t Raw0D = 0;        // byte 0x0D
    uint8_t ModelNibble = 0;  // ModelByte & 0x0F
};

// Station information parsed from a 128-byte system-data image.
struct TStationInfo {
    uint32_t SerialHigh = 0;
    uint32_t Serial = 0;
    uint8_t ModelNibble = 0;
    std::string Firmware;  // 3 characters, image bytes 0x05-0x07
    uint8_t Mode = 0;      // station operating mode (StationModeNames)
    uint8_t ModelHigh = 0;
    uint8_t ModelLow = 0;
    uint8_t Raw04 = 0;
    uint32_t StationCode = 0;    // 0x72, bits 8-9 from bits 6-7 of 0x73
    float Scaled50 = 0;
    uint32_t Raw34 = 0;
    uint32_t Raw18 = 0;
    std::array<uint8_t, 3> Raw15{};
    std::array<uint8_t, 3> Raw08{};  // build date: year from 2000, month, day
    uint32_t BackupPointer = 0;  // end of the used backup memory
    bool IsReadout = false;      // Mode is 5 or 11
    bool Extended = false;       // station speaks the extended protocol
    bool AutoSend = false;       // station sends punches on its own
    std::string ModelText;       // model bytes as upper-case hex, e.g. "8F77"
    bool Flag33 = false;         // image byte 0x33 is 0xFF
    uint8_t Protocol = 0;        // image byte 0x74
    bool Handshake = false;      // bit 2 of Protocol: card data only when the host asks for it
    uint8_t MemoryKb = 0;        // image byte 0x0D: backup memory size in KB
};

// State of the station component.
enum class TReadStatus { CardOut, ReadError, CardIn, CardOK, DataOK, BadData, NotActive };

// Layout of a station's backup memory.
enum class TSIBackupType { sibackReadOut, sibackReadOutEx, sibackControl, sibackControlEx, sibackBSM4Info };

}  // namespace orv
