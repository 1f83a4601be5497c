// TSportIdentData: the station component. Drives a SPORTident master station in the legacy and the extended
// protocol: recognises inserted and removed cards, reads them block by block, decodes and acknowledges them,
// reads the station's system data and backup memory and reports punches the station sends on its own.
// Received chunks come in through OnChunk; everything runs on one thread, the port and timer are injected.
#pragma once
#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/si_records.h"
#include "tessil/card/card_image.h"
#include "tessil/link/bytes.h"
#include "tessil/link/frame_trace.h"
#include "tessil/link/receive_buffer.h"
#include "tessil/station/guarded_timer.h"
#include "tessil/station/station_port.h"

namespace orv {

// The station clock as GET_TIME reports it.
struct StationClockReading {
    int year = 2000, month = 1, day = 1;
    int weekday = 0;       // 0 Sunday .. 6 Saturday
    int32_t seconds = 0;   // after midnight
    uint8_t sub256 = 0;    // 1/256 s
};

class TSportIdentData {
public:
    TSportIdentData(StationPort& port, StationTimer& timer);
    ~TSportIdentData();

    // --- published properties
    std::string ComPort;          // device name
    std::string DefinedPortList;  // comma-separated list replacing the probed one when not empty
    bool SprintTime = false;      // kept, no effect
    std::string LogFile;          // opened for appending while active; nothing is written to it
    bool HSReading = false;       // 38400 baud instead of 4800
    uint32_t BackupAddress = 0;   // backup memory address of the last block read
    uint8_t BackupBlock = 128;    // bytes per backup read
    std::string StartButtonCaption = "&Start";
    std::string StopButtonCaption = "&Stop";

    bool Active() const { return active_; }
    TReadStatus Status() const { return status_; }
    TSIBackupType BackupDataMode() const { return backupMode_; }
    uint16_t ControlStation() const { return controlStation_; }
    const std::string& CardNumberText() const { return cardNumberText_; }
    const std::string& ButtonCaption() const { return buttonCaption_; }
    // The master model: ModelNibble of the last legacy system data (0 until one arrived).
    uint8_t MasterModel() const { return masterModel_; }
    const TStationInfo& StationInfo() const { return stationInfo_; }
    // The last command sent, resent after a NAK (empty when none is remembered).
    const Bytes& LastCommand() const { return lastCommand_; }

    // --- events
    std::function<void(bool active)> OnActiveState;
    std::function<void(const TSIKaart&)> OnSICardData;
    std::function<void(const TPunchOut&, bool extendedMode)> OnSIPunch;
    std::function<void(const TBSMSystemData&)> OnBSMSysData;
    std::function<void(TReadStatus)> OnChangeState;
    std::function<void(uint8_t mode)> OnChangeMode;
    std::function<void(const TStationInfo&)> OnStationInfo;
    std::function<void()> OnAllPunches;
    std::function<void(const std::string&)> OnSIMessage;
    std::function<void(const std::string&)> OnCardNumber;  // the panel's card number text changed
    std::function<void(const StationClockReading&)> OnStationTime;
    // Every chunk received and every chunk sent, before it is handled or written (the frame trace).
    std::function<void(TraceDirection, const Bytes&)> OnTrace;

    // --- operations
    // Opens (true) or closes (false) the port. An error from opening reaches the caller.
    void SetActive(bool on);
    void SetStatus(TReadStatus s);
    // The receive handler: one chunk of received bytes, in order.
    void OnChunk(const Bytes& chunk);

    void SetDirectMode();
    void SetSlaveMode();
    void ReadBSMSysData();
    // 0: extended read of the whole 128-byte image; 1..4: legacy reads at 0x10, 0x20, 0xD0, 0x30.
    void ReadSystemInfo(int part);
    void ClearBackupMemory();
    void TurnOffStation();
    void SIBeep();
    void SIStationReady();
    // Asks the station for its clock (extended GET_TIME); the answer comes with OnStationTime.
    void ReadStationTime();
    // Reads the next backup block at BackupAddress + BackupBlock; first resets the image assembly.
    void ReadFromBackup(bool first);

private:
    enum class Protocol { Legacy, Extended };

    // Sending: the outbox keeps order across the short pauses old masters need after a wake-up.
    void Send(const Bytes& bytes);
    void Pause(int ms);
    void PauseForOldMaster() { if (masterModel_ < 6) Pause(15); }
    void Flush();
    void SendCommand(const Bytes& bytes);  // remembered for a resend after a NAK
    bool PortOpen() const;

    // Receiving
    void Receive(const Bytes& chunk);
    void Dispatch();
    void Fail();  // BadData, buffers emptied

    // Cards
    void CardIn(int kind, Protocol p);
    void LegacyKind5(const Bytes& u);
    void ExtendedKind5(const Bytes& frame);
    void LegacyKind6(const Bytes& u);
    void Kind6Block(uint8_t n, const uint8_t* data, Protocol p);
    void Kind8Block(uint8_t n, const uint8_t* data);
    void RequestKind6(uint8_t n, Protocol p);
    void CardRead(const TSIKaart& card);
    // Decodes image_; a card that fails sets BadData. live: a card in the station (acknowledged).
    void DecodeImage(bool live);
    void ShowCardNumber(int32_t number);

    // Punches and system data
    void LegacyPunch(const Bytes& u);
    void ExtendedPunch(const Bytes& frame);
    void LegacySystemData(const Bytes& u);
    void ExtendedSystemData(const Bytes& frame);
    void StationTime(const Bytes& frame);
    void StationInfoReady(const TStationInfo& info, bool extended);

    // Backup memory
    void LegacyBackupBlock(const Bytes& u);
    void ExtendedBackupBlock(const Bytes& frame);
    void BackupBlockIn(uint32_t address, const uint8_t* data, size_t n, bool extended);
    void ControlBackupBlock(uint32_t address, const uint8_t* data, size_t n, bool extended);
    void ReadoutBackupBlock(const uint8_t* data, size_t n);
    void DecodeBackupImage();
    bool Kind6CardOrder() const;

    StationPort& port_;
    GuardedTimer timer_;  // dropped with this object, its waits with it
    ReceiveBuffer rx_;
    bool active_ = false;
    TReadStatus status_ = TReadStatus::NotActive;
    TSIBackupType backupMode_ = TSIBackupType::sibackControl;
    uint16_t controlStation_ = 0;
    std::string cardNumberText_ = "--------";
    std::string buttonCaption_ = "&Start";
    std::unique_ptr<std::ofstream> log_;

    Bytes lastCommand_;
    struct OutItem { int pauseMs; Bytes bytes; };
    std::vector<OutItem> outbox_;
    bool waiting_ = false;

    int detectionKind_ = 0;
    CardImage image_;  // blocks of the card being read
    bool legacyTriple_ = false;
    bool kind15_ = false;
    uint8_t masterModel_ = 0;
    std::array<uint8_t, 128> systemImage_{};
    TStationInfo stationInfo_{};
    TSIKaart card_{};

    // Backup image assembly
    struct BackupImage {
        int kind = 0;          // 0: no image under way
        int blocksWanted = 0;  // blocks the image takes in backup memory
        std::vector<CardBlock> blocks;  // in memory order
    } backup_;
    bool backupCompact6_ = false;
    bool backupPending_ = false;  // a backup block was asked for and not yet received
};

// Card number from a series byte and a 16-bit value, as punch and backup records carry it.
int32_t PunchCardNumber(uint8_t series, uint16_t value);

}  // namespace orv
