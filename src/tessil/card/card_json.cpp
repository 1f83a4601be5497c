// JSON text of a decoded card.
#include "tessil/card/card_json.h"

#include <cstdio>

namespace orv {

namespace {

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    // The buffer of 8 holds the six escape characters plus the terminating NUL.
                    std::snprintf(buf, sizeof buf, "\\u%04X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// A one-line object with the five punch fields in a fixed order; the code prints as a number, not
// a quoted string.
std::string PunchJson(const TSIPunch& p) {
    return "{\"Code\": " + std::to_string(p.Code) + ", \"Time\": " + std::to_string(p.Time) +
           ", \"Tenths\": " + std::to_string(p.Tenths) + ", \"DayOfWeek\": " + std::to_string(p.DayOfWeek) +
           ", \"WeekCounter\": " + std::to_string(p.WeekCounter) + "}";
}

}  // namespace

std::string CardToJson(const TSIKaart& c) {
    std::string out = "{\n";
    // Each field ends with a comma and newline, so Punches must be written last and by hand to
    // close the object without a trailing comma.
    const auto field = [&out](const std::string& name, const std::string& value) {
        out += "  \"" + name + "\": " + value + ",\n";
    };
    field("CardKind", std::to_string(c.CardKind));
    field("CardNumber", std::to_string(c.CardNumber));
    field("AltNumber", std::to_string(c.AltNumber));
    field("Raw8", std::to_string(c.Raw8));
    field("Raw9", std::to_string(c.Raw9));
    field("PunchCount", std::to_string(c.PunchCount));
    for (int n = 1; n <= kOwnerTextCount; ++n) field("OwnerText" + std::to_string(n), Quote(OwnerText(c, n)));
    field("Clear", PunchJson(c.Clear));
    field("Start", PunchJson(c.Start));
    field("Check", PunchJson(c.Check));
    field("Finish", PunchJson(c.Finish));
    out += "  \"Punches\": [";
    // Punches is indexed from 1 (slot 0 unused), and the loop also stops at kMaxCardPunches so a
    // large PunchTotal cannot read past the array.
    for (int i = 1; i <= c.PunchTotal() && i <= kMaxCardPunches; ++i)
        out += std::string(i == 1 ? "\n" : ",\n") + "    " + PunchJson(c.Punches[static_cast<size_t>(i)]);
    // With punches, the closing bracket goes on its own line; with none the array prints as "[]".
    out += c.PunchTotal() > 0 ? "\n  ]\n}\n" : "]\n}\n";
    return out;
}

}  // namespace orv
