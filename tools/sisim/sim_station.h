// SimStation: a SPORTident master station in software. Takes the bytes the host sends, answers in the legacy or
// the extended protocol, announces inserted and removed cards, keeps a backup memory of the cards it has read and
// the punches it has taken, and injects faults on request. Output goes through an injected writer, one call per
// chunk, so that the same core serves the pseudo-terminal simulator and in-memory tests.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tessil/card/card_image.h"
#include "tessil/link/bytes.h"

namespace orv {

struct SimConfig {
    bool extended = true;     // card messages and punches in the extended protocol
    int model = 8;            // master model nibble (3, 7, 8, 10, ...)
    bool readout = true;      // readout station (mode 5); otherwise a control station (mode 2)
    uint16_t code = 10;       // station code
    bool autoSend = false;    // sends punches on its own
    bool compact = false;     // byte 0x33 = 0xFF: compact kind-6 backup images
    uint32_t serial = 123456;
    std::string firmware = "580";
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

    // A control-station punch: stored in the backup memory and sent when the station sends on its own.
    void Punch(int32_t cardNumber, uint32_t seconds, uint8_t tenths = 0);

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
    void UpdateImage();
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
