// TSportIdentData punches and system data: punches a station sends on its own, the legacy system data of the
// master, the station information image in both protocols and the station clock.
#include <algorithm>
#include <stdexcept>

#include "common/si_station_info.h"
#include "tessil/link/frames.h"
#include "tessil/station/sportident_data.h"

namespace orv {

int32_t PunchCardNumber(uint8_t series, uint16_t value) {
    int32_t r = value;
    if (series == 0x52) r += series * 100000;
    if (series >= 7) r += series * 65536;
    else if (series >= 2) r += series * 100000;
    return r;
}

void TSportIdentData::LegacyPunch(const Bytes& u) {
    // 1-based: 2 day byte, 3 code low, 4 series, 5-6 number, 8-9 time, 10 day byte copy.
    const uint8_t day = u[1];
    TPunchOut p;
    p.Code = static_cast<uint16_t>(((day >> 6) & 0x03) * 256 + u[2]);
    p.CardNumber = PunchCardNumber(u[3], static_cast<uint16_t>(u[4] << 8 | u[5]));
    p.Time = (u[7] << 8 | u[8]) + 43200 * (day & 1);
    p.Aux = static_cast<uint8_t>(u[9] >> 1);
    ShowCardNumber(p.CardNumber);
    controlStation_ = p.Code;
    if (OnSIPunch) OnSIPunch(p, false);
}

void TSportIdentData::ExtendedPunch(const Bytes& f) {
    // 1-based: 4-5 code, 7 series, 8-9 number, 10 day byte, 11-12 time, 13 sub-second, 14-16 backup address.
    const uint8_t day = f[9];
    TPunchOut p;
    p.Code = static_cast<uint16_t>(f[3] << 8 | f[4]);
    p.CardNumber = PunchCardNumber(f[6], static_cast<uint16_t>(f[7] << 8 | f[8]));
    p.Time = (f[10] << 8 | f[11]) + 43200 * (day & 1);
    p.Aux = static_cast<uint8_t>((f[12] * 10) >> 8);
    p.BackupAddress = static_cast<uint32_t>(f[13] << 16 | f[14] << 8 | f[15]);
    ShowCardNumber(p.CardNumber);
    if (OnSIPunch) OnSIPunch(p, true);
}

void TSportIdentData::LegacySystemData(const Bytes& u) {
    // Command, station code, address, then the system bytes from that address.
    const uint8_t address = u[2];
    const uint8_t* bytes = u.data() + 3;
    switch (address) {
        case 0x00: {
            const TBSMSystemData data = ParseBSMSystemData(std::span<const uint8_t>(bytes, 14));
            std::copy(bytes, bytes + 14, systemImage_.begin());
            controlStation_ = u[1];
            backupMode_ = TSIBackupType::sibackControl;
            masterModel_ = data.ModelNibble;
            if (OnBSMSysData) OnBSMSysData(data);
            return;
        }
        case 0x10:
            std::copy(bytes, bytes + 11, systemImage_.begin() + 0x10);
            ReadSystemInfo(2);
            return;
        case 0x20:
            std::copy(bytes, bytes + 14, systemImage_.begin() + 0x20);
            ReadSystemInfo(4);
            return;
        case 0x30:
            std::copy(bytes, bytes + 14, systemImage_.begin() + 0x30);
            ReadSystemInfo(3);
            return;
        case 0xD0:
            std::copy(bytes, bytes + 14, systemImage_.begin() + 0x70);
            StationInfoReady(ParseStationInfo(systemImage_), false);
            return;
        default:
            return;  // an address this component never asks for
    }
}

void TSportIdentData::ExtendedSystemData(const Bytes& f) {
    if (!CheckExtended(f)) throw std::runtime_error("system data CRC");
    controlStation_ = static_cast<uint16_t>(f[3] << 8 | f[4]);
    std::copy(f.begin() + 6, f.begin() + 6 + 128, systemImage_.begin());
    StationInfoReady(ParseStationInfo(systemImage_), true);
}

void TSportIdentData::StationTime(const Bytes& f) {
    // STX, F7, 09, station code (2), year from 2000, month, day, day byte (bit 0 afternoon, bits 1-3 weekday),
    // seconds within the half day (2), 1/256 s, CRC, ETX.
    if (!CheckExtended(f)) throw std::runtime_error("station time CRC");
    controlStation_ = static_cast<uint16_t>(f[3] << 8 | f[4]);
    StationClockReading c;
    c.year = 2000 + f[5];
    c.month = f[6];
    c.day = f[7];
    c.weekday = (f[8] >> 1) & 0x07;
    c.seconds = (f[9] << 8 | f[10]) + 43200 * (f[8] & 1);
    c.sub256 = f[11];
    if (OnStationTime) OnStationTime(c);
}

void TSportIdentData::StationInfoReady(const TStationInfo& info, bool extended) {
    stationInfo_ = info;
    if (extended)
        backupMode_ = info.IsReadout ? TSIBackupType::sibackReadOutEx : TSIBackupType::sibackControlEx;
    else
        backupMode_ = info.IsReadout ? TSIBackupType::sibackReadOut : TSIBackupType::sibackControl;
    if (OnStationInfo) OnStationInfo(stationInfo_);
}

}  // namespace orv
