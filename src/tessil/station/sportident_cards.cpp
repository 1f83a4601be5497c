// TSportIdentData card reading: card detection, block sequences of kinds 5, 6, 8 and 15, decoding and the
// acknowledgement to the station.
#include <algorithm>
#include <stdexcept>

#include "tessil/card/card_read_plan.h"
#include "tessil/card/decode_card.h"
#include "tessil/link/frames.h"
#include "tessil/link/station_bytes.h"
#include "tessil/station/sportident_data.h"

namespace orv {

namespace {

CardBlock ToBlock(const uint8_t* data) {
    CardBlock b;
    std::copy_n(data, b.size(), b.begin());
    return b;
}

}  // namespace

void TSportIdentData::CardIn(int kind, Protocol p) {
    detectionKind_ = kind;
    SetStatus(TReadStatus::CardIn);
    Send({si::WAKEUP, si::STX});
    PauseForOldMaster();
    rx_.Clear();
    image_ = {};
    legacyTriple_ = false;
    switch (kind) {
        case 5:
            SendCommand(p == Protocol::Legacy ? LegacyFrame(si::kLegacyRead5) : ExtendedCommand(si::kExtRead5));
            break;
        case 6:
            if (p == Protocol::Legacy) {
                // Old legacy masters answer block number 8 with blocks 0, 6 and 7 together.
                legacyTriple_ = masterModel_ < 7;
                SendCommand(LegacyFrame(si::kLegacyRead6, {uint8_t(legacyTriple_ ? 8 : 0)}));
            } else {
                SendCommand(ExtendedCommand(si::kExtRead6, {0x00}));
            }
            break;
        default:
            kind15_ = false;
            detectionKind_ = 8;
            SendCommand(ExtendedCommand(si::kExtRead8, {0x00}));
            break;
    }
}

void TSportIdentData::LegacyKind5(const Bytes& u) {
    if (!CheckLegacyKind5(u)) throw std::runtime_error("kind-5 checksum");
    // Command, one more byte, the 128 card bytes, checksum.
    image_ = {5, {{0, ToBlock(u.data() + 2)}}};
    DecodeImage(true);
}

void TSportIdentData::ExtendedKind5(const Bytes& f) {
    if (!CheckExtended(f)) throw std::runtime_error("kind-5 CRC");
    // STX, command, length, station code (2), the 128 card bytes, CRC, ETX.
    image_ = {5, {{0, ToBlock(f.data() + 5)}}};
    DecodeImage(true);
}

void TSportIdentData::LegacyKind6(const Bytes& u) {
    if (!CheckLegacyKind6(u)) throw std::runtime_error("kind-6 checksum");
    // One block: command, station code, block number, 128 bytes, checksum. The triple holds three such frames
    // (blocks 0, 6 and 7) joined by ETX STX.
    if (u.size() == 132) {
        Kind6Block(u[2], u.data() + 3, Protocol::Legacy);
        return;
    }
    static const uint8_t kTriple[3] = {0, 6, 7};
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !legacyTriple_) return;  // the card completed or failed early
        Kind6Block(kTriple[i], u.data() + 3 + i * 134, Protocol::Legacy);
    }
}

void TSportIdentData::RequestKind6(uint8_t n, Protocol p) {
    SendCommand(p == Protocol::Legacy ? LegacyFrame(si::kLegacyRead6, {n}) : ExtendedCommand(si::kExtRead6, {n}));
}

void TSportIdentData::Kind6Block(uint8_t n, const uint8_t* data, Protocol p) {
    if (Kind6Slot(n) < 0) throw std::runtime_error("kind-6 block number out of range");
    if (n == 0) {
        image_ = {6, {{0, ToBlock(data)}}};
        // Outside the legacy triple the next block is asked for; inside it the station sends it unasked.
        if (!legacyTriple_) RequestKind6(6, p);
        return;
    }
    if (image_.kind != 6 || !image_.Has(0)) throw std::runtime_error("kind-6 block before block 0");
    image_.blocks[n] = ToBlock(data);
    int count = PunchCountOf6(image_.blocks[0]);
    if (legacyTriple_) count = std::max(count, 65);
    const int next = Kind6NextBlock(n);
    if (Kind6Complete(count, n) || next < 0) {
        legacyTriple_ = false;
        DecodeImage(true);
        return;
    }
    if (legacyTriple_) {
        if (n != 7) return;  // block 7 of the triple is still to come
        legacyTriple_ = false;
    }
    RequestKind6(static_cast<uint8_t>(next), p);
}

void TSportIdentData::Kind8Block(uint8_t n, const uint8_t* data) {
    if (n == 0) {
        image_ = {8, {{0, ToBlock(data)}}};
        kind15_ = SeriesNibble(image_.blocks[0]) == 0x0F;
        detectionKind_ = kind15_ ? 15 : 8;
        SendCommand(ExtendedCommand(si::kExtRead8, {uint8_t(kind15_ ? 4 : 1)}));
        return;
    }
    if (image_.kind != 8 || !image_.Has(0)) throw std::runtime_error("kind-8 block before block 0");
    if (!kind15_) {
        if (n != 1) throw std::runtime_error("kind-8 block out of sequence");
        image_.blocks[1] = ToBlock(data);
        DecodeImage(true);
        return;
    }
    if (n < 4 || n > 7) throw std::runtime_error("kind-15 block out of sequence");
    image_.blocks[n] = ToBlock(data);
    const int next = Kind15NextBlock(n, image_.blocks[0][0x16]);
    if (next > 0) {
        SendCommand(ExtendedCommand(si::kExtRead8, {uint8_t(next)}));
        return;
    }
    DecodeImage(true);
}

void TSportIdentData::DecodeImage(bool live) {
    CardImage image = std::move(image_);
    image_ = {};
    TSIKaart card;
    if (!DecodeCard(image, card).ok()) {
        Fail();
        return;
    }
    if (live) {
        CardRead(card);
        return;
    }
    // Cards from the backup memory: the same event, no acknowledgement.
    card_ = card;
    ShowCardNumber(card_.CardNumber);
    if (OnSICardData) {
        const TSIKaart copy = card_;
        OnSICardData(copy);
    }
}

void TSportIdentData::ShowCardNumber(int32_t number) {
    cardNumberText_ = std::to_string(number);
    if (OnCardNumber) OnCardNumber(cardNumberText_);
}

void TSportIdentData::CardRead(const TSIKaart& card) {
    card_ = card;
    ShowCardNumber(card_.CardNumber);
    SetStatus(TReadStatus::CardOK);
    if (OnSICardData) {
        const TSIKaart copy = card_;
        OnSICardData(copy);
    }
    if (masterModel_ > 9 || (masterModel_ == 0 && stationInfo_.ModelNibble > 9)) {
        Send({si::WAKEUP});
        Send(ExtendedCommand(si::kExtAck));
    } else {
        SIBeep();
    }
}

}  // namespace orv
