// SimStation: a SPORTident master station in software. Takes the bytes the host sends, answers in the legacy or
// the extended protocol, announces inserted and removed cards, keeps a backup memory of the cards it has read and
// the punches it has taken, keeps its own clock and system-data image, and injects faults on request. Output goes
// through an injected writer, one call per chunk, so that the same core serves the pseudo-terminal simulator and
// in-memory tests.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tessil/card/card_image.h"
#include "tessil/link/bytes.h"

namespace orv {

// The station's wall clock: local time of day and date, carried in a system_clock time point read as if it were
// UTC (so that its calendar fields are the local ones).
using SimClock = std::function<std::chrono::system_clock::time_point()>;

// The computer's local time in that form.
std::chrono::system_clock::time_point LocalNow();

struct SimConfig {
    bool extended = true;     // card messages and punches in the extended protocol
    int model = 8;            // master model nibble (3, 7, 8, 10, ...)
    bool readout = true;      // readout station (mode 5); otherwise a control station (mode 2)
    uint16_t code = 10;       // station code, 1..1023
    bool autoSend = false;    // sends punches on its own
    bool compact = false;     // byte 0x33 = 0xFF: compact kind-6 backup images
    uint32_t serial = 123456;
    std::string firmware = "580";
    bool handshake = true;    // protocol byte bit 2: card data only when the host asks for it
    SimClock clock = LocalNow;
};

// A calendar date of a control punch (year 2000..2063).
struct SimDate {
    int year = 2000, month = 1, day = 1;
};

class SimStation {
public:
    using Writer = std::function<void(const Bytes&)>;
    using Logger = std::function<void(const std::string&)>;
    SimStation(SimConfig config, Writer write, Logger log = {});

    const SimConfig& Config() const { return config_; }

    // Bytes from the host, in any chunking.
    void Receive(const Bytes& chunk);

    // Inserts a card (announces it and keeps it for reading). Throws std::invalid_argument when this master
    // cannot read the card's kind (legacy masters read kinds 5 and 6 only) or a card is already in.
    void InsertCard(const CardImage& card);
    void RemoveCard();
    bool CardPresent() const { return card_.has_value(); }

    // A control-station punch: stored in the backup memory and sent when the station sends on its own. The
    // date is the station clock's unless one is given.
    void Punch(int32_t cardNumber, uint32_t seconds, uint8_t tenths = 0, std::optional<SimDate> date = {});

    // Fault injection for the next replies.
    void InjectNak(int count = 1) { naks_ += count; }
    void CorruptNext() { corrupt_ = true; }
    void SplitNext(int parts) { split_ = parts; }
    void PullOnNextRead() { pull_ = true; }

    // The system-data image and the backup memory as the host reads them.
    const std::array<uint8_t, 128>& SystemImage() const { return image_; }
    uint32_t BackupPointer() const { return backupPointer_; }
    int CardsInBackup() const { return cardsInBackup_; }
    int Acknowledgements() const { return acks_; }
    // 0x4D direct, 0x53 remote, as last set.
    uint8_t MsMode() const { return msMode_; }
    // The station clock now (the injected clock plus what SET_TIME moved it by).
    std::chrono::system_clock::time_point StationTime() const;
    std::string Describe() const;

private:
    void HandleFrame(const Bytes& frame, bool extended);
    void HandleLegacy(uint8_t cmd, const Bytes& params);
    void HandleExtended(uint8_t cmd, const Bytes& data);
    void Reply(Bytes frame);
    void ReplyLegacy(uint8_t cmd, const Bytes& params);
    void ReplyExtended(uint8_t cmd, const Bytes& data);
    bool CardRead(int kind);  // false (card pulled) when a pull was injected
    const CardBlock* Block(int n) const;
    Bytes CodeBytes() const;
    void InitImage();
    void UpdateImage();    // the backup pointer into the image
    void ConfigFromImage();  // after a write into the image: mode, code and protocol flags
    bool TimeCommand(uint8_t cmd, const Bytes& data);
    void StoreInBackup(const CardImage& card, int32_t number);
    void BackupWrite(const Bytes& bytes);
    Bytes BackupRead(uint32_t address, int count) const;
    void Log(const std::string& s) { if (log_) log_(s); }

    SimConfig config_;
    Writer write_;
    Logger log_;
    Bytes in_;
    std::optional<CardImage> card_;
    int32_t cardNumber_ = 0;
    Bytes cardMessageNumber_;  // the four number bytes of the card-in message, repeated by card-out
    uint8_t msMode_ = 0x4D;
    std::chrono::system_clock::duration clockOffset_{};
    std::array<uint8_t, 128> image_{};
    std::vector<uint8_t> backup_;  // backup memory from address 0
    uint32_t backupPointer_ = 0x100;
    int cardsInBackup_ = 0;
    int acks_ = 0;
    int naks_ = 0;
    bool corrupt_ = false;
    int split_ = 0;
    bool pull_ = false;
};

}  // namespace orv
