// Readout line, "S" and "I" replies, server address texts.
#include "tessil/flow/readout_protocol.h"

#include <exception>
#include <vector>

#include "common/lenient_int.h"
#include "common/line_split.h"
#include "common/time_format.h"
#include "common/utf8.h"

namespace orv {

namespace {

// Caps how many fields SplitFields keeps from an "S" reply, bounding the work done for a very long
// line.
constexpr size_t kReplyMaxFields = 500;

// Card fractions are tenths, so each adds 10 hundredths. For example, 3725 s with fraction 4 gives
// 372540. Any negative seconds value gives -1.
int64_t Hundredths(int32_t seconds, uint8_t fraction) {
    if (seconds < 0) return -1;
    return int64_t{seconds} * 100 + int64_t{fraction} * 10;
}

// Reply status codes 1 and 2 mark a control '+', 3 marks it '-', and any other value gives '?'.
char MarkOfStatus(int status) {
    switch (status) {
        case 1:
        case 2: return '+';
        case 3: return '-';
        default: return '?';
    }
}

}  // namespace

TResultRecord RecordFromCard(const TSIKaart& card) {
    TResultRecord r;
    r.CardNumber = card.CardNumber;
    r.StartTime = card.Start.Time;
    r.FinishTime = card.Finish.Time;
    r.StartFraction = card.Start.Tenths;
    r.FinishFraction = card.Finish.Tenths;
    r.CardKind = card.CardKind;
    // Card punches are read from index 1 and stop at kMaxRecordPunches, so a card with more
    // punches loses the rest.
    for (int i = 1; i <= card.PunchTotal() && i <= kMaxRecordPunches; ++i)
        r.Punches.push_back({card.Punches[static_cast<size_t>(i)].Code, card.Punches[static_cast<size_t>(i)].Time, '?'});
    return r;
}

std::string BuildReadoutLine(const TResultRecord& r) {
    std::string line = "s ";
    auto field = [&line](int64_t v) {
        line += std::to_string(v);
        line += ';';
    };
    field(r.CardNumber);
    field(Hundredths(r.StartTime, r.StartFraction));
    // The third field is always sent as 0.
    field(0);
    field(Hundredths(r.FinishTime, r.FinishFraction));
    field(r.CardKind);
    // The count always equals the number of punch pairs that follow. Punch times go out in whole
    // seconds, unscaled.
    field(r.PunchCount());
    for (const RecordPunch& p : r.Punches) {
        field(p.Code);
        field(p.Time);
    }
    return line;
}

int32_t ReadoutLineCard(std::string_view line) {
    // A line needs "s " and at least one more character. The card number is read leniently from
    // what follows.
    if (line.size() < 3 || line[0] != 's' || line[1] != ' ') return 0;
    return LenientInt(line.substr(2));
}

namespace {

// The server's note is the one field after the control entries that starts with a letter; leg lengths are
// numbers.
bool IsNoteField(const std::string& field) {
    return !field.empty() && ((field[0] >= 'A' && field[0] <= 'Z') || (field[0] >= 'a' && field[0] <= 'z'));
}

}  // namespace

std::optional<ResultReply> ParseReadoutReply(std::string_view argument, int fractionDigits) {
    std::vector<std::string> f;
    SplitFields(argument, f, kReplyMaxFields);  // a longer reply keeps its first 500 fields
    if (f.size() < 10) return std::nullopt;
    ResultReply reply;
    TResultRecord& r = reply.record;
    r.CardNumber = LenientInt(f[0]);
    const int32_t start = LenientInt(f[1]);
    const int32_t finish = LenientInt(f[2]);
    // Start and finish come in hundredths: 372540 gives 3725 s and fraction 40. A negative value
    // such as -1 truncates to 0 s with fraction 0.
    r.StartTime = start / 100;
    r.StartFraction = static_cast<uint8_t>(start > 0 ? start % 100 : 0);
    r.FinishTime = finish / 100;
    r.FinishFraction = static_cast<uint8_t>(finish > 0 ? finish % 100 : 0);
    try {
        // The result text layout depends on the event's fraction digits and is cut to 10
        // characters.
        r.ResultText = Utf8Left(ResultToStr(LenientInt(f[3]), 20 + fractionDigits), 10);
    } catch (const std::exception&) {
        return std::nullopt;  // a total whose status digit is not a status
    }
    r.StatusCode = LenientInt(f[4]);
    r.RunnerNumber = LenientInt(f[5]);
    r.Name = Utf8Left(f[6] + " " + f[7], 60);
    r.ClassName = Utf8Left(f[8], 15);
    r.Club = Utf8Left(f[9], 30);
    // Only the exact text "True" marks a rental card.
    r.RentalCard = f.size() > 10 && f[10] == "True";
    const int n = f.size() > 11 ? LenientInt(f[11]) : 0;
    // Each control entry takes three fields (code, time, status) from field 12 on, so n=2 needs at
    // least 18 fields.
    if (n < 0 || n > kMaxRecordPunches || (n > 0 && f.size() < 12 + 3 * size_t(n))) return std::nullopt;
    for (int i = 0; i < n; ++i) {
        const size_t at = 12 + 3 * size_t(i);
        // Control times come in hundredths and are kept as whole seconds.
        r.Punches.push_back({LenientInt(f[at]), LenientInt(f[at + 1]) / 100, MarkOfStatus(LenientInt(f[at + 2]))});
    }
    size_t end = f.size();
    // After the entries, a last field starting with a letter becomes the note, and every other
    // field is read as an integer into extra. For example, "1200;850;Late" gives extra {1200, 850}
    // and note "Late".
    if (end > 12 + 3 * size_t(n) && IsNoteField(f[end - 1])) reply.note = f[--end];
    for (size_t i = 12 + 3 * size_t(n); i < end; ++i) reply.extra.push_back(LenientInt(f[i]));
    return reply;
}

EventInfo ParseEventInfo(std::string_view argument) {
    std::vector<std::string> f;
    SplitFields(argument, f);
    // Padding to 7 fields lets a short "I" reply read its missing fields as empty.
    f.resize(std::max<size_t>(f.size(), 7));
    EventInfo info;
    info.title = Utf8Left(f[3] + ":" + f[0] + " (" + f[1] + ")", 70);
    info.zeroTime = LenientInt(f[4]);
    info.fractionDigits = LenientInt(f[5]);
    // "R" maps to 1, "O" to 3, and anything else to 0.
    info.mode = f[6] == "R" ? 1 : (f[6] == "O" ? 3 : 0);
    return info;
}

std::optional<ServerAddress> ParseServerAddress(std::string_view text) {
    // The last colon separates the port, and a colon at position 0 leaves no host.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view portText = text.substr(colon + 1);
    if (portText.empty() || portText.find_first_not_of(" 0123456789") != std::string_view::npos) return std::nullopt;
    ServerAddress a;
    a.port = LenientInt(portText);
    if (a.port < 1 || a.port > 65535) return std::nullopt;
    const std::string_view host = text.substr(0, colon);
    // Masked dotted quads lose the leading zeros of their parts; names stay as they are.
    std::vector<std::string> parts;
    size_t start = 0;
    bool quad = true;
    while (quad) {
        const size_t dot = host.find('.', start);
        const std::string_view part = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        const bool blank = part.find_first_not_of(' ') == std::string_view::npos;
        if (blank || part.find_first_not_of(" 0123456789") != std::string_view::npos) quad = false;
        else parts.push_back(std::to_string(LenientInt(part)));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Hosts that are not exactly four numeric parts, such as names, are kept as written.
    if (quad && parts.size() == 4) {
        a.host = parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
    } else {
        a.host = std::string(host);
    }
    return a;
}

}  // namespace orv
