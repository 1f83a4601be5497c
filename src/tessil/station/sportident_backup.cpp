// TSportIdentData backup memory: reading blocks, taking card images of a readout station apart and reporting
// the punch records of a control station.
#include <algorithm>
#include <stdexcept>

#include "tessil/link/frames.h"
#include "tessil/link/station_bytes.h"
#include "tessil/card/card_read_plan.h"
#include "tessil/station/control_record.h"
#include "tessil/station/sportident_data.h"

namespace orv {

namespace {

bool Marker(const uint8_t* block, uint8_t value) {
    return block[4] == value && block[5] == value && block[6] == value && block[7] == value;
}

bool Extended(TSIBackupType t) {
    return t == TSIBackupType::sibackReadOutEx || t == TSIBackupType::sibackControlEx;
}

// The series byte at 0x18 of a card of the 0xE8 family: 01 SI9, 02 SI8, 04 pCard, 06 tCard, 0E fCard,
// 0F SI10/SI11/SIAC.
bool CardSeriesByte(uint8_t b) {
    return b == 0x01 || b == 0x02 || b == 0x04 || b == 0x06 || b == 0x0E || b == 0x0F;
}

// A kind-5 image carries EA EA EA EA in bytes 4-7, but so does block 0 of every card of the 0xE8 family; those
// cards have their series byte at 0x18, where a kind-5 image holds card byte 0x18.
bool Kind5Image(const uint8_t* block) { return Marker(block, 0xEA) && !CardSeriesByte(block[0x18]); }

}  // namespace

void TSportIdentData::ReadFromBackup(bool first) {
    Send({si::WAKEUP});
    PauseForOldMaster();
    if (first) {
        backup_ = {};
        backupCompact6_ = stationInfo_.AutoSend && stationInfo_.Firmware >= "556" && stationInfo_.Flag33;
    }
    backupPending_ = true;
    const uint32_t a = BackupAddress + BackupBlock;
    if (Extended(backupMode_)) {
        SendCommand(ExtendedCommand(si::kExtBackupRead, {uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a), BackupBlock}));
    } else {
        SendCommand(LegacyFrame(si::kLegacyBackupRead, {uint8_t(a >> 8), uint8_t(a), BackupBlock}));
    }
}

void TSportIdentData::LegacyBackupBlock(const Bytes& u) {
    // Command, station code, 16-bit address, the block.
    controlStation_ = u[1];
    BackupBlockIn(static_cast<uint32_t>(u[2] << 8 | u[3]), u.data() + 4, u.size() - 4, false);
}

void TSportIdentData::ExtendedBackupBlock(const Bytes& f) {
    // STX, 0x81, length, station code (2), 24-bit address, data, CRC, ETX.
    if (!CheckExtended(f) || f[2] < 5) throw std::runtime_error("backup block CRC");
    controlStation_ = static_cast<uint16_t>(f[3] << 8 | f[4]);
    const uint32_t address = static_cast<uint32_t>(f[5] << 16 | f[6] << 8 | f[7]);
    BackupBlockIn(address, f.data() + 8, size_t(f[2]) - 5, true);
}

void TSportIdentData::BackupBlockIn(uint32_t address, const uint8_t* data, size_t n, bool extended) {
    // A block nobody asked for (reading was stopped by a failed block) is ignored.
    if (!backupPending_) return;
    backupPending_ = false;
    BackupAddress = address;
    if (backupMode_ == TSIBackupType::sibackControl || backupMode_ == TSIBackupType::sibackControlEx) {
        ControlBackupBlock(address, data, n, extended);
        return;
    }
    ReadoutBackupBlock(data, n);
}

void TSportIdentData::ControlBackupBlock(uint32_t address, const uint8_t* data, size_t n, bool extended) {
    const bool eightByte = extended && stationInfo_.Firmware >= "556";
    const size_t size = eightByte ? 8 : 6;
    const size_t count =
        std::min<size_t>(eightByte ? kControlRecord8PerBlock : kControlRecord6PerBlock, n / size);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = data + i * size;
        if (std::all_of(r, r + size, [](uint8_t b) { return b == 0xFF; })) {
            if (eightByte) break;
            continue;
        }
        const ControlRecord rec = eightByte ? DecodeControlRecord8(r) : DecodeControlRecord6(r);
        TPunchOut p;
        p.CardNumber = rec.CardNumber;
        p.Code = controlStation_;
        p.Time = rec.Time;
        p.Aux = rec.Tenths;
        p.BackupAddress = address + static_cast<uint32_t>(i * size);
        if (OnSIPunch) OnSIPunch(p, Extended(backupMode_));
    }
    if (OnAllPunches) OnAllPunches();
}

void TSportIdentData::ReadoutBackupBlock(const uint8_t* data, size_t n) {
    if (n != kCardBlockSize) throw std::runtime_error("backup block of unexpected size");
    CardBlock block;
    std::copy_n(data, block.size(), block.begin());
    if (backup_.kind == 0) {
        backup_ = {};
        if (Kind5Image(data)) {
            backup_.kind = 5;
            backup_.blocksWanted = 1;
        } else if (Marker(data, 0xED)) {
            backup_.kind = 6;
            const int punches = PunchCountOf6(block) - 1;
            backup_.blocksWanted = Kind6CardOrder() ? 8 : std::clamp(1 + (punches + 31) / 32, 2, 7);
        } else {
            const int kind = KindFromSeriesNibble(SeriesNibble(block));
            backup_.kind = kind == 15 ? 15 : (kind == 0 ? -1 : kind);
            if (kind == 15) {
                // Blocks 4.. as the punch count needs them; behind blocks 1-3 when the station keeps those too.
                int last = 4;
                while (Kind15NextBlock(last, block[0x16]) > 0) ++last;
                backup_.blocksWanted = stationInfo_.AutoSend ? last + 1 : 1 + (last - 3);
            } else {
                backup_.blocksWanted = 2;
            }
        }
    }
    backup_.blocks.push_back(block);
    if (static_cast<int>(backup_.blocks.size()) < backup_.blocksWanted) {
        ReadFromBackup(false);
        return;
    }
    DecodeBackupImage();
}

bool TSportIdentData::Kind6CardOrder() const { return backupCompact6_ || stationInfo_.AutoSend; }

void TSportIdentData::DecodeBackupImage() {
    BackupImage b = std::move(backup_);
    backup_ = {};
    image_ = {};
    switch (b.kind) {
        case 5: {
            // The image keeps the card's bytes 4..7 in its bytes 0..3; its bytes 4..7 carry the marker.
            CardBlock card = b.blocks[0];
            std::copy_n(b.blocks[0].begin(), 4, card.begin() + 4);
            image_ = {5, {{0, card}}};
            break;
        }
        case 6: {
            // Compact images hold blocks 0..7 in card order, the others the blocks in reading order 0, 6, 7, 2, ...
            image_.kind = 6;
            int block = 0;
            for (size_t i = 0; i < b.blocks.size(); ++i) {
                image_.blocks[block] = b.blocks[i];
                block = Kind6CardOrder() ? block + 1 : Kind6NextBlock(block);
            }
            break;
        }
        case 15: {
            image_.kind = 15;
            image_.blocks[0] = b.blocks[0];
            const int first = stationInfo_.AutoSend ? 1 : 4;
            for (size_t i = 1; i < b.blocks.size(); ++i) image_.blocks[first + int(i) - 1] = b.blocks[i];
            break;
        }
        default:
            image_ = {b.kind < 0 ? 0 : b.kind, {{0, b.blocks[0]}, {1, b.blocks[1]}}};
            break;
    }
    DecodeImage(false);
}

}  // namespace orv
