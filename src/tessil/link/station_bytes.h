// The control bytes of the station protocol and the command bytes of both protocol forms.
#pragma once
#include <cstdint>

namespace orv::si {

inline constexpr uint8_t STX = 0x02;
inline constexpr uint8_t ETX = 0x03;
inline constexpr uint8_t ACK = 0x06;
inline constexpr uint8_t DLE = 0x10;
inline constexpr uint8_t NAK = 0x15;
inline constexpr uint8_t WAKEUP = 0xFF;

// Legacy commands and replies.
inline constexpr uint8_t kLegacyMode = 0x70;         // "p"
inline constexpr uint8_t kLegacySystemData = 0x73;   // "s"
inline constexpr uint8_t kLegacyBackupRead = 0x74;   // "t"
inline constexpr uint8_t kLegacyClearBackup = 0x75;  // "u"
inline constexpr uint8_t kLegacyTurnOff = 0x78;      // "x"
inline constexpr uint8_t kLegacyRead6 = 0x61;        // "a"
inline constexpr uint8_t kLegacyCard6In = 0x66;      // "f"
inline constexpr uint8_t kLegacyRead5 = 0x31;        // "1"
inline constexpr uint8_t kLegacyPunch = 0x53;        // "S"
inline constexpr uint8_t kLegacyBackupBlock = 0xC4;
inline constexpr uint8_t kLegacyCardMsg = 0x46;      // "F", followed by "I" (in) or "O" (out)

// Extended commands and replies.
inline constexpr uint8_t kExtBackupRead = 0x81;
inline constexpr uint8_t kExtSetSystemValue = 0x82;
inline constexpr uint8_t kExtSystemData = 0x83;
inline constexpr uint8_t kExtRead5 = 0xB1;
inline constexpr uint8_t kExtPunch = 0xD3;
inline constexpr uint8_t kExtRead6 = 0xE1;
inline constexpr uint8_t kExtCard5In = 0xE5;
inline constexpr uint8_t kExtCard6In = 0xE6;
inline constexpr uint8_t kExtCardOut = 0xE7;
inline constexpr uint8_t kExtCard8In = 0xE8;
inline constexpr uint8_t kExtBatteryWrite = 0xEA;  // SIAC battery measurement
inline constexpr uint8_t kExtRead8 = 0xEF;
inline constexpr uint8_t kExtSetMsMode = 0xF0;
inline constexpr uint8_t kExtGetMsMode = 0xF1;
inline constexpr uint8_t kExtEraseBackup = 0xF5;
inline constexpr uint8_t kExtSetTime = 0xF6;
inline constexpr uint8_t kExtGetTime = 0xF7;
inline constexpr uint8_t kExtSignal = 0xF9;
inline constexpr uint8_t kExtAck = 0xFB;

}  // namespace orv::si
