// Card file text: "kind K" then "block N HEX" lines; blank lines and "#" comments allowed.
#include "tessil/card/card_file.h"

#include <cstdio>
#include <sstream>
#include <vector>

#include "common/hex_digit.h"

namespace orv {

namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw CardFileError("line " + std::to_string(line) + ": " + what);
}

// Words split on spaces, tabs and carriage returns, so files with CRLF line ends parse the same
// way.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A small decimal number (at most 3 digits), or -1.
int SmallNumber(std::string_view w) {
    // More than three digits is refused before any arithmetic, so the value lies in 0..999 and
    // cannot overflow.
    if (w.empty() || w.size() > 3) return -1;
    int v = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

CardImage ParseCardFile(std::string_view text) {
    CardImage image;
    bool haveKind = false;
    int lineNo = 0;
    size_t pos = 0;
    // The `<=` reads a last line that has no newline; text ending in '\n' produces one more empty
    // line, which is skipped as blank.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const auto words = Words(line);
        // A line is a comment when its first word starts with '#'; leading blanks are allowed.
        if (words.empty() || words[0].front() == '#') continue;
        if (words[0] == "kind") {
            if (haveKind) Fail(lineNo, "second kind line");
            if (words.size() != 2) Fail(lineNo, "expected: kind K");
            const int kind = SmallNumber(words[1]);
            // Only the kinds 5, 6 and 8 are accepted here, even though a CardImage can carry other
            // kinds.
            if (kind != 5 && kind != 6 && kind != 8) Fail(lineNo, "card kind must be 5, 6 or 8");
            image.kind = kind;
            haveKind = true;
        } else if (words[0] == "block") {
            if (words.size() != 3) Fail(lineNo, "expected: block N HEX");
            const int block = SmallNumber(words[1]);
            // SmallNumber returns -1 for a non-number, so this one range test also rejects words
            // like "x".
            if (block < 0 || block > kMaxCardBlock) Fail(lineNo, "block number must be 0 to 7");
            if (image.Has(block)) Fail(lineNo, "block " + std::to_string(block) + " given twice");
            const std::string_view hex = words[2];
            // Exactly 256 hex digits are required, two per byte of a 128-byte block, with no
            // spaces inside.
            if (hex.size() != 2 * kCardBlockSize) Fail(lineNo, "a block needs 128 bytes (256 hex digits)");
            CardBlock data;
            for (size_t i = 0; i < data.size(); ++i) {
                // A negative HexDigit result marks a character that is not hex, and it rejects the
                // line.
                const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
                if (hi < 0 || lo < 0) Fail(lineNo, "not a hex digit in block data");
                data[i] = static_cast<uint8_t>(hi * 16 + lo);
            }
            image.blocks[block] = data;
        } else {
            Fail(lineNo, "unknown line '" + std::string(words[0]) + "'");
        }
    }
    if (!haveKind) throw CardFileError("no kind line");
    if (image.blocks.empty()) throw CardFileError("no block lines");
    // A kind-5 image must be exactly one block, numbered 0; other kinds may have any set of blocks
    // 0..7.
    if (image.kind == 5 && (image.blocks.size() != 1 || !image.Has(0)))
        throw CardFileError("a kind-5 card is one block numbered 0");
    return image;
}

// The whole stream is read into memory first; only a hard read error (bad) is reported here, and
// everything else is left to the parser.
CardImage ReadCardFile(std::istream& in) {
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw CardFileError("card file cannot be read");
    return ParseCardFile(text.str());
}

// The blocks map iterates in ascending block number, so the output lines are in block order and
// ParseCardFile reads them back unchanged.
std::string CardFileText(const CardImage& image) {
    std::string out = "kind " + std::to_string(image.kind) + "\n";
    for (const auto& [number, data] : image.blocks) {
        out += "block " + std::to_string(number) + " ";
        for (uint8_t b : data) {
            char hex[3];
            // "%02X" gives two upper-case digits per byte, so 10 becomes "0A".
            std::snprintf(hex, sizeof hex, "%02X", b);
            out += hex;
        }
        out += "\n";
    }
    return out;
}

void WriteCardFile(std::ostream& out, const CardImage& image) { out << CardFileText(image); }

}  // namespace orv
