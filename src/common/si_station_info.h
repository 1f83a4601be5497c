// Parsing of the station's system data into TBSMSystemData (legacy reply for address 0)
// and TStationInfo (the 128-byte system-data image).
#pragma once
#include <cstdint>
#include <span>

#include "common/si_records.h"

namespace orv {

// System bytes 0x00 .. 0x0D (14 bytes) of the legacy system-data reply. Shorter input
// reads as zeros past its end.
TBSMSystemData ParseBSMSystemData(std::span<const uint8_t> systemBytes);

// The 128-byte system-data image; shorter input reads as zeros past its end.
TStationInfo ParseStationInfo(std::span<const uint8_t> image);

}  // namespace orv
