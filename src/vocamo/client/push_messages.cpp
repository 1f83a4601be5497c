// Push connection lines.
#include "vocamo/client/push_messages.h"

#include <vector>

#include "common/lenient_int.h"
#include "common/line_split.h"

namespace orv {

namespace {
constexpr size_t kMaxLineBytes = 65536;
}  // namespace

void LineBuffer::Feed(std::string_view bytes) {
    // Inside a dropped over-long line, everything up to and including the next LF is thrown away;
    // the rest of the chunk is kept as new data.
    if (skipping_) {
        const size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) return;
        bytes.remove_prefix(lf + 1);
        skipping_ = false;
    }
    buffer_.append(bytes);
    // The buffer is cleared only when no complete line is waiting, so lines already cut stay
    // readable; for example, 70000 bytes with no LF are discarded and skipping starts.
    if (buffer_.size() > kMaxLineBytes && !HasLine()) {
        // The rest of this line, when it comes, is no line of its own.
        buffer_.clear();
        skipping_ = true;
    }
}

bool LineBuffer::Next(std::string& line) {
    const size_t lf = buffer_.find('\n');
    if (lf == std::string::npos) return false;
    size_t end = lf;
    // A CR right before the LF is removed, so "OK\r\n" and "OK\n" both give "OK".
    if (end > 0 && buffer_[end - 1] == '\r') --end;
    line.assign(buffer_, 0, end);
    buffer_.erase(0, lf + 1);
    return true;
}

PushLineReading ReadPushLine(std::string_view line) {
    PushLineReading out;
    if (line.substr(0, 3) == "O*V") {
        out.answerPush = true;
        return out;
    }
    if (line == kServerFullLine) {
        out.serverFull = true;
        return out;
    }
    // "OK", or "OK push off" from a server whose pushing is switched off.
    if (line == "OK" || line.substr(0, 3) == "OK ") {
        out.registered = true;
        out.pushOff = line.find("push off") != std::string_view::npos;
        return out;
    }
    if (line.empty() || line[0] != 'Z') return out;
    std::vector<std::string> f;
    // substr(2) skips the "Z" and its separator; anything other than four fields yields a reading
    // with no message.
    if (!SplitFields(line.size() > 2 ? line.substr(2) : std::string_view(), f, kFileMaxFields) || f.size() != 4)
        return out;
    PushMessage m;
    m.number = LenientInt(f[0]);
    m.time = LenientInt(f[1]);
    m.kind = LenientInt(f[2]);
    m.status = LenientInt(f[3]);
    // Kinds above 30 leave message empty, so callers skip the line.
    if (m.kind <= 30) out.message = m;
    return out;
}

}  // namespace orv
