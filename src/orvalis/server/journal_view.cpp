// Text and JSON forms of journal entries.
#include "orvalis/server/journal_view.h"

#include <cstdio>

#include "common/line_split.h"
#include "orvalis/db/db_date.h"
#include "orvalis/server/readout.h"

namespace orv {
namespace {

// A JSON string that stays readable: quote, backslash and control characters escaped, every
// other character as it is (journal texts are UTF-8: the server refuses other bytes).
std::string JsonText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// Every failure path returns the default readout: readable false, start and finish -1, and no
// punches. Callers can rely on that shape without checking why the readout failed.
JournalReadout ReadoutOfEntry(const JournalEntry& e) {
    JournalReadout out;
    std::vector<std::string> f;
    try {
        // An empty raw text or a line that does not split into fields is treated like an
        // unparseable readout, not as an error.
        if (e.raw.empty() || !SplitFields(e.raw, f)) return out;
        const std::optional<Readout> r = ParseReadout(f);
        if (!r) return out;
        out.readable = true;
        out.start = r->startPunch;
        out.finish = r->finishPunch;
        // Only the first `count` entries of the parsed table are copied; a count of zero or less
        // gives no punches.
        for (int i = 0; i < r->punches.count; ++i)
            out.punches.push_back({r->punches.entries[i].code, r->punches.entries[i].time});
    } catch (const ReadoutError&) {
        out = {};  // a readout the server refused to read: shown without punches
    }
    return out;
}

// Hours do not wrap at 24: 3725 gives "01:02:05" and 90000 gives "25:00:00".
std::string ClockText(int seconds) {
    if (seconds < 0) return "-";
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

std::string PunchesText(const JournalReadout& r) {
    if (r.punches.empty()) return "no punches";
    std::string s;
    for (const JournalPunch& p : r.punches) {
        if (!s.empty()) s += ", ";
        s += std::to_string(p.code) + " " + ClockText(p.seconds);
    }
    return s;
}

// Parts are added only when present, giving "ACTION", "ACTION: reason" or "ACTION: reason (readout
// 42)" when refId is 42.
std::string OutcomeText(const JournalEntry& e) {
    std::string s(ActionText(e.action));
    if (!e.reason.empty()) s += ": " + e.reason;
    if (e.refId) s += " (readout " + std::to_string(*e.refId) + ")";
    return s;
}

std::string JournalLine(const JournalEntry& e) {
    // Fields are separated by two spaces. The card shows "-" when empty, and the number shows "-"
    // unless a runner id is set, since the number is only meaningful with a runner.
    std::string s = std::to_string(e.id) + "  " + FormatDateTime(e.received) + "  race " + std::to_string(e.eday) +
                    "  card " + (e.chipnr.empty() ? std::string("-") : e.chipnr) + "  number " +
                    (e.runnerId ? std::to_string(e.number) : std::string("-")) + "  " + OutcomeText(e) + "  " + e.station;
    if (!e.address.empty()) s += " " + e.address;
    return s;
}

std::string JournalJson(const JournalEntry& e) {
    // Absent ids become JSON null, so the key is always present.
    auto optionalId = [](const std::optional<int64_t>& v) { return v ? std::to_string(*v) : std::string("null"); };
    const JournalReadout r = ReadoutOfEntry(e);
    // Start and finish stay in the readout's 1/100 s, with -1 for none. Each punch "time" is the
    // punch's seconds field, and "number" is null without a runner id.
    std::string s = "{\"id\":" + std::to_string(e.id) + ",\"received\":" + JsonText(FormatDateTime(e.received)) +
                    ",\"race\":" + std::to_string(e.eday) + ",\"station\":" + JsonText(e.station) +
                    ",\"address\":" + JsonText(e.address) + ",\"card\":" + JsonText(e.chipnr) +
                    ",\"raw\":" + JsonText(e.raw) + ",\"runner_id\":" + optionalId(e.runnerId) +
                    ",\"result_id\":" + optionalId(e.resultId) +
                    ",\"number\":" + (e.runnerId ? std::to_string(e.number) : std::string("null")) +
                    ",\"action\":" + JsonText(ActionText(e.action)) + ",\"reason\":" + JsonText(e.reason) +
                    ",\"ref\":" + optionalId(e.refId) + ",\"start\":" + std::to_string(r.start) +
                    ",\"finish\":" + std::to_string(r.finish) + ",\"punches\":[";
    for (size_t i = 0; i < r.punches.size(); ++i) {
        if (i) s += ",";
        s += "{\"code\":" + std::to_string(r.punches[i].code) + ",\"time\":" + std::to_string(r.punches[i].seconds) + "}";
    }
    return s + "]}";
}

std::string LastReadoutText(ReadoutJournal& journal, int race, const std::string& card) {
    // An empty card returns the empty string at once, without asking the journal.
    if (card.empty()) return {};
    const std::optional<JournalEntry> e = journal.LastOfCard(race, card);
    if (!e) return {};
    const JournalReadout r = ReadoutOfEntry(*e);
    std::string s = "Last readout " + std::to_string(e->id) + " at " + FormatDateTime(e->received) + ": " + OutcomeText(*e);
    // Finish is stored in 1/100 s and ClockText takes seconds, so it is divided by 100. For
    // example, 366050 gives 3660, shown as "01:01:00". A negative finish is passed as -1, which
    // shows "-".
    if (r.readable) s += "\nFinish " + ClockText(r.finish < 0 ? -1 : r.finish / 100) + "  Punches " + PunchesText(r);
    return s;
}

}  // namespace orv
