// TSportIdentData core: activation, status and modem lines, the outbox, reassembly and reply dispatch.
#include "tessil/station/sportident_data.h"

#include <stdexcept>

#include "tessil/link/frames.h"
#include "tessil/link/station_bytes.h"

namespace orv {

TSportIdentData::TSportIdentData(StationPort& port, StationTimer& timer) : port_(port), timer_(timer) {}

TSportIdentData::~TSportIdentData() = default;

bool TSportIdentData::PortOpen() const { return port_.IsOpen(); }

// ---------------------------------------------------------------- activation and status

void TSportIdentData::SetActive(bool on) {
    if (on) {
        // A name of three characters or fewer is not tried at all: the port stays closed, the
        // status becomes ReadError and nothing below opens or logs.
        if (ComPort.size() > 3) {
            // The destructor of this guard runs when the block is left, whether Open returns or
            // throws, so the receive buffer, the remembered command and the card number text are
            // reset in both cases while the exception still reaches the caller.
            struct Reset {
                TSportIdentData* s;
                ~Reset() {
                    s->rx_.Clear();
                    s->lastCommand_.clear();
                    s->cardNumberText_ = "--------";
                    if (s->OnCardNumber) s->OnCardNumber(s->cardNumberText_);
                }
            } reset{this};
            port_.Open(ComPort, HSReading ? 38400 : 4800);
            buttonCaption_ = StopButtonCaption;
            if (!LogFile.empty()) log_ = std::make_unique<std::ofstream>(LogFile, std::ios::app);
        } else {
            SetStatus(TReadStatus::ReadError);
        }
    } else {
        // The outbox is emptied so that queued bytes are not written once the port is reopened.
        port_.Close();
        outbox_.clear();
        SetStatus(TReadStatus::NotActive);
        buttonCaption_ = StartButtonCaption;
        log_.reset();
    }
    // active_ is taken from the port, not from on, so a request to activate with too short a name
    // leaves it false.
    active_ = PortOpen();
    if (OnActiveState) OnActiveState(active_);
}

// Every status change empties the receive buffer, so a caller that still needs the buffered bytes
// must copy them first, as the CardRemoved case in Receive does.
void TSportIdentData::SetStatus(TReadStatus s) {
    status_ = s;
    rx_.Clear();
    if (OnChangeState) OnChangeState(s);
    // Both modem lines are lowered first and then raised by status: ReadError raises RTS and DTR,
    // DataOK raises only RTS, BadData raises only DTR, and any other status leaves both low.
    if (PortOpen()) {
        port_.SetRTS(false);
        port_.SetDTR(false);
        if (s == TReadStatus::ReadError || s == TReadStatus::DataOK) port_.SetRTS(true);
        if (s == TReadStatus::ReadError || s == TReadStatus::BadData) port_.SetDTR(true);
    }
}

// ---------------------------------------------------------------- sending

void TSportIdentData::Send(const Bytes& bytes) {
    // When no pause is running the bytes go out at once. Otherwise they wait behind the pause, so
    // order is kept across waits.
    outbox_.push_back({0, bytes});
    Flush();
}

// A pause only queues. It takes effect when a later Send flushes the outbox.
void TSportIdentData::Pause(int ms) { outbox_.push_back({ms, {}}); }

void TSportIdentData::Flush() {
    // Flushing stops at the first pause and arms the timer, which resumes it. For example, WAKEUP,
    // Pause(15), then a command: WAKEUP is written at once and the command 15 ms later.
    while (!waiting_ && !outbox_.empty()) {
        OutItem item = std::move(outbox_.front());
        outbox_.erase(outbox_.begin());
        if (item.pauseMs > 0) {
            waiting_ = true;
            timer_.After(item.pauseMs, [this] {
                waiting_ = false;
                Flush();
            });
            return;
        }
        // Empty items, and any bytes queued while the port is closed, are dropped without being
        // traced.
        if (item.bytes.empty() || !PortOpen()) continue;
        if (OnTrace) OnTrace(TraceDirection::ToStation, item.bytes);
        port_.Send(item.bytes);
    }
}

// Only commands sent through here are resent after a NAK. Wake-ups, ACKs and signals go through
// Send and are never repeated.
void TSportIdentData::SendCommand(const Bytes& bytes) {
    lastCommand_ = bytes;
    Send(bytes);
}

void TSportIdentData::SetDirectMode() {
    if (!PortOpen()) return;
    rx_.Clear();
    Send({si::WAKEUP});
    SendCommand(LegacyFrame(si::kLegacyMode, {0x4D}));
}

void TSportIdentData::SetSlaveMode() {
    if (!PortOpen()) return;
    rx_.Clear();
    Send({si::WAKEUP});
    SendCommand(LegacyFrame(si::kLegacyMode, {0x53}));
}

void TSportIdentData::ReadBSMSysData() {
    if (!PortOpen()) return;
    rx_.Clear();
    Send({si::WAKEUP});
    // Masters with a model below 6, including model 0 before any system data has arrived, get a 15
    // ms gap between the wake-up and the command.
    PauseForOldMaster();
    SendCommand(LegacyFrame(si::kLegacySystemData, {0x00}));
}

void TSportIdentData::ReadSystemInfo(int part) {
    if (!PortOpen()) return;
    rx_.Clear();
    Send({si::WAKEUP});
    // Index 0 is never used, because part 0 takes the extended path. The legacy replies chain
    // through the other parts: the reply at 0x10 asks for part 2 (0x20), 0x20 asks for part 4
    // (0x30), 0x30 asks for part 3 (0xD0), and 0xD0 completes the station information. A part
    // outside 0..4 sends only the wake-up.
    static const uint8_t kAddress[] = {0x00, 0x10, 0x20, 0xD0, 0x30};
    if (part == 0) {
        // The reply is expected as one 137-byte extended frame whose 128 bytes from offset 6 fill
        // the whole system image.
        SendCommand(ExtendedCommand(si::kExtSystemData, {0x00, 0x80}));
    } else if (part >= 1 && part <= 4) {
        SendCommand(LegacyFrame(si::kLegacySystemData, {kAddress[part]}));
    }
}

void TSportIdentData::ClearBackupMemory() {
    if (!PortOpen()) return;
    rx_.Clear();
    Send({si::WAKEUP});
    SendCommand(LegacyFrame(si::kLegacyClearBackup));
}

void TSportIdentData::TurnOffStation() {
    if (!PortOpen()) return;
    rx_.Clear();
    Send({si::WAKEUP});
    SendCommand(LegacyFrame(si::kLegacyTurnOff, {0x60}));
}

void TSportIdentData::ReadStationTime() {
    if (!PortOpen()) return;
    rx_.Clear();
    Send({si::WAKEUP});
    SendCommand(ExtendedCommand(si::kExtGetTime));
}

void TSportIdentData::SIBeep() { Send({si::WAKEUP, si::ACK}); }

void TSportIdentData::SIStationReady() {
    Send({si::WAKEUP});
    Send(ExtendedCommand(si::kExtSignal, {0x03}));
}

// ---------------------------------------------------------------- receiving

void TSportIdentData::OnChunk(const Bytes& chunk) {
    if (OnTrace && !chunk.empty()) OnTrace(TraceDirection::FromStation, chunk);
    // Checksum, CRC and sequence errors thrown while handling a chunk end here as Fail, that is
    // BadData with the images dropped. They are not rethrown, and the remembered command is kept.
    try {
        Receive(chunk);
    } catch (const std::exception&) {
        Fail();
    }
}

void TSportIdentData::Fail() {
    image_ = {};
    legacyTriple_ = false;
    backup_ = {};
    backupPending_ = false;
    SetStatus(TReadStatus::BadData);
    rx_.Clear();
}

void TSportIdentData::Receive(const Bytes& chunk) {
    switch (rx_.Feed(chunk)) {
        // A NAK resends the last command after BadData and a 500 ms wait. With no remembered
        // command the NAK is ignored.
        case ReceiveStep::Nak:
            if (!lastCommand_.empty()) {
                SetStatus(TReadStatus::BadData);
                Pause(500);
                Send(lastCommand_);
            }
            return;
        case ReceiveStep::CardRemoved: {
            // The next card's message may have come in the same chunk: it is kept aside (SetStatus empties the
            // buffer) and handled after the card-out.
            const Bytes rest = rx_.Data();
            // The remembered command is forgotten so that a NAK arriving later does not resend a
            // read for the card that was removed.
            lastCommand_.clear();
            image_ = {};
            legacyTriple_ = false;
            SetStatus(TReadStatus::CardOut);
            if (!rest.empty()) Receive(rest);
            return;
        }
        case ReceiveStep::Ready:
            Dispatch();
            return;
        // These steps leave the buffer as it is and wait for the next chunk.
        case ReceiveStep::Empty:
        case ReceiveStep::Discarded:
        case ReceiveStep::Incomplete:
            return;
    }
}

namespace {

// The length of a complete legacy frame (STX .. first unstuffed ETX), or 0 while it is still open.
size_t LegacyFrameEnd(const Bytes& b) {
    // The scan starts after STX. A DLE followed by a byte below 0x20 marks an escaped control
    // byte, so both are skipped and an escaped ETX does not end the frame. For example, STX, cmd,
    // DLE, ETX, x, ETX gives 6.
    for (size_t i = 1; i < b.size(); ++i) {
        if (b[i] == si::DLE && i + 1 < b.size() && b[i + 1] < 0x20) {
            ++i;
            continue;
        }
        if (b[i] == si::ETX) return i + 1;
    }
    return 0;
}

// How a fixed-length reply compares with what is buffered.
enum class Fit { Short, Exact, Long };

Fit FitLength(size_t have, size_t want) {
    if (have < want) return Fit::Short;
    return have == want ? Fit::Exact : Fit::Long;
}

}  // namespace

void TSportIdentData::Dispatch() {
    // b refers to the buffer's own contents, so each path copies or unstuffs what it needs before
    // calling rx_.Clear().
    const Bytes& b = rx_.Data();
    const size_t e = rx_.LastEtx();
    const uint8_t cmd = rx_.At(2);

    // Extended replies of a fixed total length: wait while short, drop when longer, else handle.
    // Extended replies of a fixed total length: wait while short, drop when longer, else take the frame out of
    // the buffer and handle it (handlers may send, and replies may arrive, before they return).
    auto fixed = [&](size_t len, auto&& handle) {
        const Fit fit = FitLength(b.size(), len);
        if (fit == Fit::Short) return;
        const Bytes frame = b;
        rx_.Clear();
        // A reply longer than len is cleared and never handled. So is an exact-length reply whose
        // last ETX position is not len.
        if (fit == Fit::Exact && e == len) handle(frame);
    };
    // Legacy replies: unstuff a complete frame and compare its length.
    auto legacy = [&](size_t len, auto&& handle) {
        // Length is compared after unstuffing, so escape bytes do not count. A frame followed by
        // extra bytes, with a last byte that is not ETX, is dropped.
        if (LegacyFrameEnd(b) == 0) return;
        const Bytes u = Unstuff(b);
        const Fit fit = FitLength(u.size(), len);
        if (fit == Fit::Short) return;
        const bool closed = b.back() == si::ETX;
        rx_.Clear();
        if (fit == Fit::Exact && closed) handle(u);
    };

    switch (cmd) {
        case si::kLegacyCardMsg:
        {
            // Only this exact four-byte form starts a legacy kind-5 read. Any other message with
            // this command is discarded.
            const bool in = b.size() == 4 && b[2] == 'I' && b[3] == si::ETX;
            rx_.Clear();
            if (in) CardIn(5, Protocol::Legacy);
            return;
        }
        case si::kExtAck: fixed(8, [&](const Bytes&) { SetStatus(TReadStatus::DataOK); }); return;
        case si::kExtCard5In: fixed(12, [&](const Bytes&) { CardIn(5, Protocol::Extended); }); return;
        case si::kExtCard6In: fixed(12, [&](const Bytes&) { CardIn(6, Protocol::Extended); }); return;
        case si::kExtCard8In: fixed(12, [&](const Bytes&) { CardIn(8, Protocol::Extended); }); return;
        case si::kLegacyCard6In:
            // Any complete frame counts as a card-in here; its length is not checked.
            if (LegacyFrameEnd(b) == 0) return;
            rx_.Clear();
            CardIn(6, Protocol::Legacy);
            return;
        case si::kLegacyRead5: legacy(131, [&](const Bytes& u) { LegacyKind5(u); }); return;
        case si::kExtRead5: fixed(136, [&](const Bytes& f) { ExtendedKind5(f); }); return;
        // The triple is three 132-byte frames joined by two ETX STX pairs: 3 × 132 + 2 × 2 = 400.
        case si::kLegacyRead6: legacy(legacyTriple_ ? 400 : 132, [&](const Bytes& u) { LegacyKind6(u); }); return;
        case si::kExtRead6:
        case si::kExtRead8:
            // Kind-6 and kind-8 blocks share the 137-byte frame layout: block number at offset 5
            // and 128 data bytes from offset 6. The CRC is checked here before either handler
            // runs.
            fixed(137, [&](const Bytes& f) {
                if (!CheckExtended(f)) throw std::runtime_error("CRC");
                if (cmd == si::kExtRead6) Kind6Block(f[5], f.data() + 6, Protocol::Extended);
                else Kind8Block(f[5], f.data() + 6);
            });
            return;
        case si::kLegacyPunch: legacy(12, [&](const Bytes& u) { LegacyPunch(u); }); return;
        case si::kExtPunch: fixed(19, [&](const Bytes& f) { ExtendedPunch(f); }); return;
        case si::kLegacyBackupBlock: {
            // Station code, 16-bit address and the block asked for.
            legacy(4 + size_t(BackupBlock), [&](const Bytes& u) { LegacyBackupBlock(u); });
            return;
        }
        case si::kExtBackupRead:
            if (b.size() < 3) return;
            // The total length is taken from the length byte at offset 2 plus 6, so at least three
            // bytes are needed before it can be read. For example, 131 gives 137.
            fixed(size_t(b[2]) + 6, [&](const Bytes& f) { ExtendedBackupBlock(f); });
            return;
        case si::kExtSystemData: fixed(137, [&](const Bytes& f) { ExtendedSystemData(f); }); return;
        case si::kExtGetTime: fixed(15, [&](const Bytes& f) { StationTime(f); }); return;
        case si::kLegacySystemData: {
            if (LegacyFrameEnd(b) == 0) return;
            const Bytes u = Unstuff(b);
            if (u.size() < 3) { rx_.Clear(); return; }
            // Address 0x10 carries 11 system bytes and the other addresses 14, plus command,
            // station code and address: 14 or 17 bytes in total.
            const size_t want = u[2] == 0x10 ? 14 : 17;
            legacy(want, [&](const Bytes& full) { LegacySystemData(full); });
            return;
        }
        case si::kLegacyClearBackup:
            // Any reply with this command reports success and is answered with a bare ACK, without
            // a wake-up. Its length is not checked.
            rx_.Clear();
            if (OnSIMessage) OnSIMessage("SIBackupOK");
            Send({si::ACK});
            return;
        case si::kLegacyMode:
            legacy(3, [&](const Bytes& u) {
                if (OnChangeMode) OnChangeMode(u[2]);
            });
            return;
        default:
            // Replies with commands not listed here are discarded.
            rx_.Clear();
            return;
    }
}

}  // namespace orv
