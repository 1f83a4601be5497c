// SimStation: command parsing, replies, card messages, system data, clock, backup memory and fault injection.
#include "sim_station.h"

#include <time.h>

#include <algorithm>
#include <stdexcept>

#include "common/si_records.h"
#include "tessil/card/card_read_plan.h"
#include "tessil/card/decode_card.h"
#include "tessil/link/frames.h"
#include "tessil/link/station_bytes.h"

namespace orv {

namespace {

// Backup records start at this address. The constructor and both clear commands reset backup_ to
// this many zero bytes, so the bytes below it always read as zero.
constexpr uint32_t kBackupStart = 0x100;

using si::kExtBatteryWrite, si::kExtEraseBackup, si::kExtGetMsMode, si::kExtGetTime, si::kExtSetSystemValue,
    si::kExtSetTime;

// Model id bytes 0x0B-0x0C: 0x91 and 0x90 + model (0x97 a BSM7, 0x98 a BSM8).
constexpr uint8_t kModelIdHigh = 0x91;
// Build date 0x08-0x0A (year from 2000, month, day) and memory size in KB at 0x0D.
constexpr uint8_t kBuildDate[3] = {0x13, 0x06, 0x11};
constexpr uint8_t kMemoryKb = 128;

// Returns the low 8 bits of the byte sum: {0x0A, 0xF0, 0x20} sums to 0x11A and gives 0x1A. Legacy
// card-read replies end with it.
uint8_t Sum(const Bytes& b) {
    unsigned s = 0;
    for (uint8_t x : b) s += x;
    return static_cast<uint8_t>(s & 0xFF);
}

// Writes v big-endian into the listed image positions, which need not be next to each other. With
// {0x1C, 0x1D, 0x21, 0x22} and v = 0x130, the bytes become 00, 00, 01, 30. With two positions,
// only the low 16 bits are written.
void Put32(std::array<uint8_t, 128>& img, std::initializer_list<int> at, uint32_t v) {
    int shift = 8 * (static_cast<int>(at.size()) - 1);
    for (int a : at) {
        img[a] = static_cast<uint8_t>(v >> shift);
        shift -= 8;
    }
}

// Series byte and 16-bit value that give a card number back by the punch card-number rule.
std::pair<uint8_t, uint16_t> SeriesOf(int32_t number) {
    // Numbers from 100000 to 499999 split at 100000, so 234567 gives series 2 and value 34567. All
    // other numbers split at bit 16, so 54321 gives series 0 and value 54321.
    if (number >= 100000 && number < 500000) return {uint8_t(number / 100000), uint16_t(number % 100000)};
    return {uint8_t(number >> 16), uint16_t(number & 0xFFFF)};
}

// The four number bytes of the card-in and card-out messages, as the station takes them from the card: a kind-5
// card's series byte (card byte 6) and number word (bytes 4-5), a kind-6 card's bytes 10-13, the series byte and
// 24-bit number of the later cards (bytes 0x18-0x1B).
Bytes CardMessageNumber(const CardImage& card) {
    // A card with no block 0 gives zero number bytes instead of failing.
    static const CardBlock kZero{};
    const auto it = card.blocks.find(0);
    const CardBlock& b = it == card.blocks.end() ? kZero : it->second;
    // For kind 5, the first of the four bytes is always 0.
    if (card.kind == 5) return {0, b[6], b[4], b[5]};
    if (card.kind == 6) return {b[10], b[11], b[12], b[13]};
    return {b[0x18], b[0x19], b[0x1A], b[0x1B]};
}

// Calendar fields of a station time.
struct Calendar {
    int year, month, day, weekday;  // weekday 0 = Sunday
    int32_t seconds;                // of the day
    uint8_t sub256;                 // 1/256 s
};

// Splits the time point at its day boundary in UTC arithmetic, so the fields follow whatever zone
// shift the point already carries, as LocalNow applies one. sub256 scales the microseconds in the
// second: 0.5 s gives 500000 * 256 / 1000000 = 128.
Calendar CalendarOf(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const auto inDay = t - day;
    Calendar c;
    c.year = int(ymd.year());
    c.month = int(unsigned(ymd.month()));
    c.day = int(unsigned(ymd.day()));
    c.weekday = int(weekday{day}.c_encoding());
    c.seconds = static_cast<int32_t>(duration_cast<seconds>(inDay).count());
    c.sub256 = static_cast<uint8_t>(duration_cast<microseconds>(inDay % seconds(1)).count() * 256 / 1000000);
    return c;
}

}  // namespace

// Adds the current local UTC offset to the system time, so the UTC-based day split in CalendarOf
// yields local wall-clock fields. The offset is taken once, at the moment of the call.
std::chrono::system_clock::time_point LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const time_t t = std::chrono::system_clock::to_time_t(now);
    tm local{};
    localtime_r(&t, &local);
    return now + std::chrono::seconds(local.tm_gmtoff);
}

// backup_ starts as kBackupStart zero bytes so that stored data lands from 0x100. A missing clock
// defaults to LocalNow. InitImage runs last because it reads config_.
SimStation::SimStation(SimConfig config, Writer write, Logger log)
    : config_(std::move(config)), write_(std::move(write)), log_(std::move(log)) {
    backup_.assign(kBackupStart, 0);
    if (!config_.clock) config_.clock = LocalNow;
    InitImage();
}

// clockOffset_ changes only through the set-time command. After that, station time keeps running
// with the host clock at a fixed offset.
std::chrono::system_clock::time_point SimStation::StationTime() const { return config_.clock() + clockOffset_; }

std::string SimStation::Describe() const {
    return std::string(config_.extended ? "extended" : "legacy") + " model " + std::to_string(config_.model) +
           (config_.readout ? " readout" : " control") + " code " + std::to_string(config_.code) +
           (card_ ? " card " + std::to_string(cardNumber_) : " no card") + " backup " +
           std::to_string(backupPointer_) + " acks " + std::to_string(acks_);
}

Bytes SimStation::CodeBytes() const { return {uint8_t(config_.code >> 8), uint8_t(config_.code & 0xFF)}; }

// Lays out the 128-byte system image that the system-data commands return. The serial's two 16-bit
// halves go to 0x00-0x03 and up to three firmware characters to 0x05-0x07. 0x71 holds 5 for
// readout and 2 for control. The code's low byte goes to 0x72 and its bits 8-9 to the top of 0x73,
// so code 300 gives 0x2C and 0x40. 0x74 holds the protocol bits: 1 extended, 2 autosend, 4
// handshake.
void SimStation::InitImage() {
    image_.fill(0);
    Put32(image_, {0x00, 0x01}, config_.serial >> 16);
    Put32(image_, {0x02, 0x03}, config_.serial & 0xFFFF);
    for (size_t i = 0; i < 3 && i < config_.firmware.size(); ++i) image_[0x05 + i] = uint8_t(config_.firmware[i]);
    std::copy(std::begin(kBuildDate), std::end(kBuildDate), image_.begin() + 0x08);
    image_[0x0B] = kModelIdHigh;
    image_[0x0C] = static_cast<uint8_t>(0x90 | (config_.model & 0x0F));
    image_[0x0D] = kMemoryKb;
    image_[0x33] = config_.compact ? 0xFF : 0x00;
    image_[0x71] = config_.readout ? 5 : 2;
    image_[0x72] = static_cast<uint8_t>(config_.code & 0xFF);
    image_[0x73] = static_cast<uint8_t>((config_.code >> 8 & 0x03) << 6);
    image_[0x74] = static_cast<uint8_t>((config_.extended ? 1 : 0) | (config_.autoSend ? 2 : 0) |
                                        (config_.handshake ? 4 : 0));
    UpdateImage();
}

// The backup pointer's high half goes to 0x1C-0x1D and its low half to 0x21-0x22. This must be
// called after each change of backupPointer_ so that host reads of the image see the current
// value.
void SimStation::UpdateImage() { Put32(image_, {0x1C, 0x1D, 0x21, 0x22}, backupPointer_); }

// Reads back the fields a host may change with a system-value write. 0x71 values 5 and 11 both
// mean readout. Model, serial and firmware are not read back.
void SimStation::ConfigFromImage() {
    config_.compact = image_[0x33] == 0xFF;
    config_.readout = image_[0x71] == 5 || image_[0x71] == 11;
    config_.code = static_cast<uint16_t>((image_[0x73] >> 6) << 8 | image_[0x72]);
    config_.extended = (image_[0x74] & 1) != 0;
    config_.autoSend = (image_[0x74] & 2) != 0;
    config_.handshake = (image_[0x74] & 4) != 0;
}

// ---------------------------------------------------------------- input from the host

void SimStation::Receive(const Bytes& chunk) {
    Append(in_, chunk);
    for (;;) {
        // Bytes before a frame start are dropped. Each ACK among them counts as a beep in acks_.
        while (!in_.empty() && in_[0] != si::STX) {
            if (in_[0] == si::ACK) {
                ++acks_;
                Log("beep");
            }
            in_.erase(in_.begin());
        }
        if (in_.size() < 2) return;
        // A doubled STX means the first was a wake-up byte. It is dropped, and the loop looks
        // again.
        if (in_[1] == si::STX) {  // a wake-up STX before the command
            in_.erase(in_.begin());
            continue;
        }
        const uint8_t cmd = in_[1];
        size_t end = 0;
        // Commands 0x80 and above are extended frames, except kLegacyBackupBlock, which is parsed
        // as legacy. Byte 2 holds the data length, and the frame is STX, cmd, len, data, two CRC
        // bytes and ETX: length 3 makes a 9-byte frame. The loop returns and waits while the frame
        // is incomplete.
        bool extended = cmd >= 0x80 && cmd != si::kLegacyBackupBlock;
        if (extended) {
            if (in_.size() < 3) return;
            end = size_t(in_[2]) + 6;
            if (in_.size() < end) return;
        } else {
            for (size_t i = 2; i < in_.size(); ++i) {
                // A DLE followed by a control byte escapes it, so an escaped ETX inside the data
                // does not end the frame. With no ETX yet, the bytes wait for the next chunk.
                if (in_[i] == si::DLE && i + 1 < in_.size() && in_[i + 1] < 0x20) {
                    ++i;
                    continue;
                }
                if (in_[i] == si::ETX) {
                    end = i + 1;
                    break;
                }
            }
            if (end == 0) return;
        }
        // The frame leaves in_ before it is handled, so the loop continues with whatever follows
        // it.
        const Bytes frame(in_.begin(), in_.begin() + end);
        in_.erase(in_.begin(), in_.begin() + end);
        HandleFrame(frame, extended);
    }
}

void SimStation::HandleFrame(const Bytes& frame, bool extended) {
    // An injected NAK uses up the frame whatever its content, without checking it.
    if (naks_ > 0) {
        --naks_;
        Log("nak " + ToHex(frame));
        write_({si::NAK});
        return;
    }
    if (extended) {
        // The frame must end in ETX and pass CheckExtended. The handler gets only the data: the
        // STX, command and length bytes in front and the CRC and ETX at the end are cut off.
        if (frame.back() != si::ETX || !CheckExtended(frame)) {
            Log("bad frame " + ToHex(frame));
            write_({si::NAK});
            return;
        }
        HandleExtended(frame[1], Bytes(frame.begin() + 3, frame.end() - 3));
    } else {
        const Bytes u = Unstuff(frame);
        HandleLegacy(u[0], Bytes(u.begin() + 1, u.end()));
    }
}

// ---------------------------------------------------------------- replies

void SimStation::Reply(Bytes frame) {
    // Splits the frame into at most frame.size() chunks, each taking an even share of what is
    // left: 10 bytes in 3 parts gives 3, 3 and 4. split_ is cleared before writing, so only this
    // reply is split. A one-byte frame leaves it armed.
    if (split_ > 1 && frame.size() > 1) {
        const size_t parts = std::min<size_t>(split_, frame.size());
        split_ = 0;
        size_t pos = 0;
        for (size_t i = 0; i < parts; ++i) {
            const size_t n = (frame.size() - pos) / (parts - i);
            write_(Bytes(frame.begin() + pos, frame.begin() + pos + n));
            pos += n;
        }
        return;
    }
    write_(frame);
}

void SimStation::ReplyLegacy(uint8_t cmd, const Bytes& params) {
    Bytes p = params;
    // Flips the last parameter byte, which in card-read replies is the Sum byte: 0x1A becomes
    // 0x4F. With no parameters, corrupt_ stays armed for a later reply.
    if (corrupt_ && !p.empty()) {
        corrupt_ = false;
        p.back() ^= 0x55;
    }
    Reply(LegacyFrame(cmd, p));
}

void SimStation::ReplyExtended(uint8_t cmd, const Bytes& data) {
    Bytes f = ExtendedCommand(cmd, data);
    if (corrupt_) {
        corrupt_ = false;
        // Taking the same layout HandleFrame strips, f.size() - 3 is the first CRC byte. All of
        // its bits are inverted.
        f[f.size() - 3] ^= 0xFF;
    }
    Reply(f);
}

// Returns nullptr only when no card is in. A block missing from the image reads as a static zero
// block. Callers dereference the result only after CardRead has confirmed a card.
const CardBlock* SimStation::Block(int n) const {
    static const CardBlock kZero{};
    if (!card_) return nullptr;
    auto it = card_->blocks.find(n);
    return it == card_->blocks.end() ? &kZero : &it->second;
}

// Returns false when no card is in or its kind differs, and the caller then answers with NAK. An
// armed pull removes the card first, which also sends the card-out message, and then fails the
// same way.
bool SimStation::CardRead(int kind) {
    if (!card_ || card_->kind != kind) return false;
    if (pull_) {
        pull_ = false;
        Log("card pulled out during read");
        RemoveCard();
        return false;
    }
    return true;
}

void SimStation::HandleLegacy(uint8_t cmd, const Bytes& params) {
    // Legacy frames carry only the low byte of the station code.
    const uint8_t code = static_cast<uint8_t>(config_.code & 0xFF);
    // Builds a block reply: code, block number, the block's bytes, then Sum over everything before
    // it.
    auto block = [&](uint8_t n) {
        Bytes p{code, n};
        const CardBlock* b = Block(n);
        p.insert(p.end(), b->begin(), b->end());
        p.push_back(Sum(p));
        return p;
    };
    switch (cmd) {
        case si::kLegacyMode:
            Log("mode " + ToHex(params));
            // Only 0x4D and 0x53 change the mode. Any other parameter gets the current mode echoed
            // back.
            if (!params.empty() && (params[0] == 0x4D || params[0] == 0x53)) msMode_ = params[0];
            ReplyLegacy(cmd, {code, msMode_});
            return;
        case si::kLegacySystemData: {
            const uint8_t a = params.empty() ? 0 : params[0];
            Bytes p{code, a};
            // Address 0xD0 reads from 0x70. Address 0x10 reads 11 bytes, and every other address
            // reads 14. A range past the 128-byte image, such as 0x75 + 14, is refused with NAK.
            const size_t from = a == 0xD0 ? 0x70 : a;
            const size_t count = a == 0x10 ? 11 : 14;
            if (from + count > image_.size()) break;
            p.insert(p.end(), image_.begin() + from, image_.begin() + from + count);
            Log("system data " + std::to_string(a));
            ReplyLegacy(cmd, p);
            return;
        }
        case si::kLegacyClearBackup:
            // Resets the backup as in the constructor. The record count restarts too, so the next
            // punch goes to the first slot at 0x100.
            backup_.assign(kBackupStart, 0);
            backupPointer_ = kBackupStart;
            cardsInBackup_ = 0;
            UpdateImage();
            Log("backup cleared");
            ReplyLegacy(cmd, {code});
            return;
        case si::kLegacyTurnOff:
            Log("turned off");
            ReplyLegacy(cmd, {code});
            return;
        case si::kLegacyRead5: {
            if (!CardRead(5)) break;
            Log("read kind 5");
            Bytes p{code};
            p.insert(p.end(), Block(0)->begin(), Block(0)->end());
            p.push_back(Sum(p));
            ReplyLegacy(cmd, p);
            return;
        }
        case si::kLegacyRead6: {
            if (params.empty() || !CardRead(6)) break;
            const uint8_t n = params[0];
            Log("read kind 6 block " + std::to_string(n));
            // Block 8 asks for blocks 0, 6 and 7 in a single reply. Corruption reaches only the
            // first frame. The three frames pass through Reply together, so a split cuts across
            // all of them.
            if (n == 8) {
                // Blocks 0, 6 and 7 as three frames in one reply.
                Bytes first = block(0);
                if (corrupt_) {
                    corrupt_ = false;
                    first.back() ^= 0x55;
                }
                Bytes all = LegacyFrame(cmd, first);
                Append(all, LegacyFrame(cmd, block(6)));
                Append(all, LegacyFrame(cmd, block(7)));
                Reply(all);
                return;
            }
            if (n > 7) break;
            ReplyLegacy(cmd, block(n));
            return;
        }
        case si::kLegacyBackupRead: {
            if (params.size() < 3) break;
            // The address names the end of the block: bytes 01 20 10 read 16 bytes from 0x110. A
            // count larger than the address reads from 0. The reply echoes the end address under
            // the backup-block command.
            const uint32_t a = uint32_t(params[0] << 8 | params[1]);
            // The legacy read names the end of the block: it returns the bytes before address a.
            Log("backup read " + std::to_string(a));
            Bytes p{code, params[0], params[1]};
            Append(p, BackupRead(a >= params[2] ? a - params[2] : 0, params[2]));
            ReplyLegacy(si::kLegacyBackupBlock, p);
            return;
        }
        default:
            break;
    }
    Log("refused legacy " + ToHex(Bytes{cmd}));
    write_({si::NAK});
}

void SimStation::HandleExtended(uint8_t cmd, const Bytes& data) {
    // Every extended reply starts with the two station code bytes, high byte first.
    Bytes head = CodeBytes();
    switch (cmd) {
        case si::kExtSystemData: {
            // The defaults, address 0 and length 128, return the whole image. Ranges past 128
            // bytes are refused.
            const size_t a = data.size() >= 1 ? data[0] : 0;
            const size_t n = data.size() >= 2 ? data[1] : 128;
            if (a + n > image_.size()) break;
            head.push_back(uint8_t(a));
            head.insert(head.end(), image_.begin() + a, image_.begin() + a + n);
            Log("system data ext");
            ReplyExtended(cmd, head);
            return;
        }
        case si::kExtRead5:
            if (!CardRead(5)) break;
            Log("read kind 5");
            head.insert(head.end(), Block(0)->begin(), Block(0)->end());
            ReplyExtended(cmd, head);
            return;
        case si::kExtRead6:
        case si::kExtRead8: {
            if (data.empty() || !CardRead(cmd == si::kExtRead6 ? 6 : 8) || data[0] > 7) break;
            Log(std::string(cmd == si::kExtRead6 ? "read kind 6 block " : "read kind 8 block ") +
                std::to_string(data[0]));
            head.push_back(data[0]);
            head.insert(head.end(), Block(data[0])->begin(), Block(data[0])->end());
            ReplyExtended(cmd, head);
            return;
        }
        // Counted like a raw ACK byte, but this one gets a reply.
        case si::kExtAck:
            ++acks_;
            Log("ack");
            ReplyExtended(cmd, head);
            return;
        case si::kExtSignal:
            Log("signal");
            // Echoes the requested signal count, or 1 when none is given.
            ReplyExtended(cmd, {head[0], head[1], data.empty() ? uint8_t(1) : data[0]});
            return;
        case si::kExtBackupRead: {
            if (data.size() < 4) break;
            // A 24-bit address is followed by a count, so bytes 00 01 00 80 read 128 bytes from
            // 0x100. Bytes past the stored data come back as 0xFF.
            const uint32_t a = uint32_t(data[0] << 16 | data[1] << 8 | data[2]);
            Log("backup read " + std::to_string(a));
            head.insert(head.end(), data.begin(), data.begin() + 3);
            Append(head, BackupRead(a, data[3]));
            ReplyExtended(cmd, head);
            return;
        }
        case si::kExtSetMsMode:
            if (data.size() != 1 || (data[0] != 0x4D && data[0] != 0x53)) break;
            msMode_ = data[0];
            Log(std::string("mode ") + (msMode_ == 0x4D ? "direct" : "remote"));
            head.push_back(msMode_);
            ReplyExtended(cmd, head);
            return;
        case kExtGetMsMode:
            head.push_back(msMode_);
            ReplyExtended(cmd, head);
            return;
        case kExtSetSystemValue: {
            // Address, then the bytes to write from there.
            if (data.size() < 2 || data[0] + data.size() - 1 > image_.size()) break;
            std::copy(data.begin() + 1, data.end(), image_.begin() + data[0]);
            ConfigFromImage();
            UpdateImage();
            Log("system value " + ToHex(data));
            Bytes reply = CodeBytes();
            reply.push_back(data[0]);
            ReplyExtended(cmd, reply);
            return;
        }
        case kExtEraseBackup:
            backup_.assign(kBackupStart, 0);
            backupPointer_ = kBackupStart;
            cardsInBackup_ = 0;
            UpdateImage();
            Log("backup erased");
            ReplyExtended(cmd, head);
            return;
        case kExtGetTime:
        case kExtSetTime:
            // A malformed set-time command is refused with NAK.
            if (!TimeCommand(cmd, data)) break;
            return;
        case kExtBatteryWrite:
            Log("battery measurement " + ToHex(data));
            // The data is echoed back after the code bytes.
            Append(head, data);
            ReplyExtended(cmd, head);
            return;
        default:
            break;
    }
    Log("refused extended " + ToHex(Bytes{cmd}));
    write_({si::NAK});
}

// The clock: 7 bytes year (from 2000), month, day, day byte (bit 0 afternoon, bits 1-3 weekday from Sunday),
// seconds within the half day (2 bytes), 1/256 s.
bool SimStation::TimeCommand(uint8_t cmd, const Bytes& data) {
    using namespace std::chrono;
    // Setting checks for seven bytes, a month of 1-12, a day of 1-31 and half-day seconds below
    // 43200. ymd.ok() also rejects day 30 of month 2. The offset is the requested time minus the
    // host clock. Both commands then reply with the current station time.
    if (cmd == kExtSetTime) {
        if (data.size() != 7) return false;
        const int month = data[1], day = data[2], half = data[4] << 8 | data[5];
        if (month < 1 || month > 12 || day < 1 || day > 31 || half >= 43200) return false;
        const year_month_day ymd{year{2000 + data[0]}, std::chrono::month{unsigned(month)}, std::chrono::day{unsigned(day)}};
        if (!ymd.ok()) return false;
        // Bit 0 of the day byte adds a half day. A 1/256 byte of 128 adds 500000 µs.
        const auto set = sys_days{ymd} + seconds(half + 43200 * (data[3] & 1)) + microseconds(data[6] * 1000000 / 256);
        clockOffset_ = set - config_.clock();
        Log("time set");
    }
    const Calendar c = CalendarOf(StationTime());
    // 18:30:00 is 66600 s, so the afternoon bit is set and the half-day seconds are 23400, sent as
    // 0x5B 0x68.
    const int half = c.seconds % 43200;
    Bytes reply = CodeBytes();
    Append(reply, {uint8_t(c.year - 2000), uint8_t(c.month), uint8_t(c.day),
                   uint8_t(c.weekday << 1 | (c.seconds >= 43200 ? 1 : 0)), uint8_t(half >> 8), uint8_t(half),
                   c.sub256});
    ReplyExtended(cmd, reply);
    return true;
}

// ---------------------------------------------------------------- cards

void SimStation::InsertCard(const CardImage& card) {
    // Only one card can be in the station at a time. The card number comes from DecodeCard and is
    // 0 when decoding fails. A readout station stores the image in backup before the insert
    // message goes out. Extended messages use the card's own number bytes, while the legacy kind-6
    // message uses the decoded number, big-endian.
    if (card_) throw std::invalid_argument("a card is already in the station");
    if (card.kind != 5 && card.kind != 6 && card.kind != 8)
        throw std::invalid_argument("card images have detection kind 5, 6 or 8");
    if (!config_.extended && card.kind == 8) throw std::invalid_argument("a legacy master reads kinds 5 and 6 only");
    TSIKaart decoded;
    cardNumber_ = DecodeCard(card, decoded).ok() ? decoded.CardNumber : 0;
    card_ = card;
    if (config_.readout) StoreInBackup(card, cardNumber_);
    Log("card in " + std::to_string(cardNumber_));
    const uint32_t n = static_cast<uint32_t>(cardNumber_);
    const Bytes number{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    cardMessageNumber_ = CardMessageNumber(card);
    if (config_.extended) {
        const uint8_t cmd = card.kind == 5 ? si::kExtCard5In : card.kind == 6 ? si::kExtCard6In : si::kExtCard8In;
        Bytes d = CodeBytes();
        Append(d, cardMessageNumber_);
        ReplyExtended(cmd, d);
    } else if (card.kind == 5) {
        // Written through Reply alone, so a pending corruption skips it, but a pending split still
        // applies.
        Reply({si::STX, 'F', 'I', si::ETX});
    } else {
        Bytes d{uint8_t(config_.code & 0xFF)};
        Append(d, number);
        ReplyLegacy(si::kLegacyCard6In, d);
    }
}

// Does nothing when no card is in. Its messages go straight to write_, so neither split nor
// corruption touches them. It repeats the number bytes saved at insert.
void SimStation::RemoveCard() {
    if (!card_) return;
    card_.reset();
    Log("card out");
    if (config_.extended) {
        Bytes d = CodeBytes();
        Append(d, cardMessageNumber_);
        write_(ExtendedCommand(si::kExtCardOut, d));
    } else {
        write_({si::STX, 'F', 'O', si::ETX});
    }
}

// ---------------------------------------------------------------- backup memory

void SimStation::BackupWrite(const Bytes& bytes) {
    // Fills with 0xFF up to the pointer. If a punch left 0xFF padding past the pointer, the resize
    // drops that padding, so the card data follows the last record directly.
    backup_.resize(backupPointer_, 0xFF);
    Append(backup_, bytes);
    backupPointer_ = static_cast<uint32_t>(backup_.size());
    UpdateImage();
}

// Addresses never written read as 0xFF, and a negative count gives an empty result.
Bytes SimStation::BackupRead(uint32_t address, int count) const {
    Bytes out(count, 0xFF);
    for (int i = 0; i < count; ++i)
        if (address + i < backup_.size()) out[i] = backup_[address + i];
    return out;
}

void SimStation::StoreInBackup(const CardImage& card, int32_t) {
    auto block = [&](int n) {
        auto it = card.blocks.find(n);
        return it == card.blocks.end() ? CardBlock{} : it->second;
    };
    Bytes out;
    auto add = [&](const CardBlock& b) { out.insert(out.end(), b.begin(), b.end()); };
    if (card.kind == 5) {
        // The card's bytes 4..7 move to 0..3; bytes 4..7 carry the kind-5 marker.
        CardBlock b = block(0);
        std::copy_n(b.begin() + 4, 4, b.begin());
        std::fill_n(b.begin() + 4, 4, 0xEA);
        add(b);
    } else if (card.kind == 6) {
        CardBlock b0 = block(0);
        std::fill_n(b0.begin() + 4, 4, 0xED);
        if (config_.autoSend) {
            add(b0);
            for (int n = 1; n < 8; ++n) add(block(n));
        } else {
            // Without autosend, a kind-6 card stores block 0 and then the blocks Kind6NextBlock
            // names. The count covers the punches 32 per block, kept within 2 to 7: a
            // PunchCountOf6 of 41 gives 1 + 71 / 32 = 3 blocks.
            const int punches = PunchCountOf6(b0) - 1;
            const int blocks = std::clamp(1 + (punches + 31) / 32, 2, 7);
            int n = 0;
            for (int i = 0; i < blocks; ++i) {
                // The first pass stores the marked copy of block 0, not the raw block.
                add(i == 0 ? b0 : block(n));
                n = Kind6NextBlock(n);
            }
        }
    } else {
        const CardBlock b0 = block(0);
        add(b0);
        // Kind-8 images with series nibble 0x0F store block 0, then blocks 1-3 with autosend, then
        // blocks from 4 onward in the order Kind15NextBlock gives, until it returns 0 or less. All
        // other kind-8 images store blocks 0 and 1.
        if (SeriesNibble(b0) == 0x0F) {
            if (config_.autoSend)
                for (int n = 1; n < 4; ++n) add(block(n));
            for (int n = 4; n > 0; n = Kind15NextBlock(n, b0[0x16])) add(block(n));
        } else {
            add(block(1));
        }
    }
    BackupWrite(out);
    // Cards and punch records share this counter, so a stored card also moves the slot of the next
    // punch record.
    ++cardsInBackup_;
}

void SimStation::Punch(int32_t cardNumber, uint32_t seconds, uint8_t tenths, std::optional<SimDate> date) {
    const auto [series, value] = SeriesOf(cardNumber);
    // Times of 43200 s and later set the afternoon bit and keep only the seconds within the half
    // day.
    const uint8_t afternoon = seconds >= 43200 ? 1 : 0;
    const uint16_t t = static_cast<uint16_t>(seconds % 43200);
    const uint8_t codeHigh = static_cast<uint8_t>((config_.code >> 8) & 0x03);
    // The legacy day byte holds the afternoon flag in bit 0 and the code's bits 8-9 in bits 6-7.
    const uint8_t day = static_cast<uint8_t>(afternoon | codeHigh << 6);
    // Tenths are rounded up to 1/256 s: 5 gives 1289 / 10 = 128 and 1 gives 26.
    const uint8_t sub = static_cast<uint8_t>((tenths * 256 + 9) / 10);
    if (!date) {
        const Calendar c = CalendarOf(StationTime());
        date = SimDate{c.year, c.month, c.day};
    }
    // Control-station backup records lie back to back from 0x100: 20 six-byte records in each 128-byte block
    // (series numHi numLo day timeHi timeLo), or with the extended protocol 16 eight-byte ones
    // (CN2 CN1 CN0 DATE1 DATE0 TH TL MS).
    const bool eight = config_.extended && config_.firmware >= "556";
    const uint32_t size = eight ? 8 : 6, perBlock = eight ? 16 : 20;
    const uint32_t index = static_cast<uint32_t>(cardsInBackup_++);
    // Six-byte record 21 goes to 0x100 + 128 + 6 = 0x186. Eight-byte record 17 goes to 0x100 + 128
    // + 8 = 0x188.
    const uint32_t address = kBackupStart + (index / perBlock) * 128 + (index % perBlock) * size;
    Bytes rec{series, uint8_t(value >> 8), uint8_t(value), day, uint8_t(t >> 8), uint8_t(t)};
    if (eight) {
        const int year = date->year - 2000;
        // The date replaces the day byte. The first byte holds the six-bit year and the month's
        // top two bits. The second holds the month's low two bits, five bits of day and the
        // afternoon flag. The code bits are not stored in this form.
        rec = {series, uint8_t(value >> 8), uint8_t(value), uint8_t((year & 0x3F) << 2 | date->month >> 2),
               uint8_t((date->month & 3) << 6 | (date->day & 0x1F) << 1 | afternoon), uint8_t(t >> 8), uint8_t(t),
               sub};
    }
    // When a record does not fit, the backup grows to the end of its whole 128-byte block, filled
    // with 0xFF.
    if (backup_.size() < address + size) backup_.resize(kBackupStart + (index / perBlock + 1) * 128, 0xFF);
    std::copy(rec.begin(), rec.end(), backup_.begin() + address);
    // The pointer is set to just past this record, which is where the next card image will go.
    backupPointer_ = address + size;
    UpdateImage();
    if (!config_.autoSend) return;
    if (config_.extended) {
        Bytes d = CodeBytes();
        // The extended punch message carries the code, a zero byte, the six-byte record fields
        // with the 1/256 byte, and the record's 24-bit backup address.
        Append(d, {0, series, uint8_t(value >> 8), uint8_t(value), day, uint8_t(t >> 8), uint8_t(t), sub,
                   uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)});
        ReplyExtended(si::kExtPunch, d);
    } else {
        ReplyLegacy(si::kLegacyPunch, {day, uint8_t(config_.code & 0xFF), series, uint8_t(value >> 8), uint8_t(value),
                                       0, uint8_t(t >> 8), uint8_t(t), day, uint8_t(config_.code >> 8),
                                       uint8_t(config_.code & 0xFF)});
    }
}

}  // namespace orv
