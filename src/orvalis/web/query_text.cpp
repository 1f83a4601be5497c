// Percent-decoding and query splitting.
#include "orvalis/web/query_text.h"

#include "common/hex_digit.h"

namespace orv {

std::string PercentDecode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusAsSpace) {
            out += ' ';
            continue;
        }
        // Both digits are checked before anything is decoded, so "%4" at the end or "%zz" is
        // copied as it stands; "%41" gives 4*16+1 = 65.
        if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
            continue;
        }
        out += c;
    }
    return out;
}

std::vector<QueryPart> SplitQuery(std::string_view query, size_t maxParts) {
    std::vector<QueryPart> parts;
    size_t start = 0;
    // With maxParts 0 nothing is returned; an empty query gives one part with an empty name and
    // value, and a trailing "&" gives an empty last part.
    while (parts.size() < maxParts) {
        const size_t end = query.find('&', start);
        const std::string_view part = query.substr(start, end == std::string_view::npos ? end : end - start);
        const size_t eq = part.find('=');
        QueryPart p;
        p.name = PercentDecode(part.substr(0, eq), true);
        // Without "=" the whole part is the name: "a=1&b" gives a=1 and b with an empty value.
        if (eq != std::string_view::npos) p.value = PercentDecode(part.substr(eq + 1), true);
        parts.push_back(std::move(p));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
    constexpr size_t kMaxLookupParts = 64;
    // Only the first 64 parts are looked at, so a name further on is not found; of repeated names
    // the first wins.
    for (QueryPart& p : SplitQuery(query, kMaxLookupParts))
        if (p.name == name) return std::move(p.value);
    return std::nullopt;
}

}  // namespace orv
