// Base64 decoding and zlib of the competitor list envelope.
#include "orvalis/prep/competitor_envelope.h"

#include <zlib.h>

#include <pugixml.hpp>

#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/xml_load.h"

namespace orv {

namespace {

// Gives the value of a character in the standard Base64 alphabet. It returns -1 for anything else,
// including '=' and the URL-safe '-' and '_'.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Owns a z_stream for inflating.
class Inflater {
public:
    // zs_ is value-initialised, so its allocator fields are null and zlib uses its default
    // allocator. inflateInit expects a zlib header, not gzip or raw deflate.
    Inflater() {
        if (inflateInit(&zs_) != Z_OK) throw ImportError("zlib cannot start");
    }
    ~Inflater() { inflateEnd(&zs_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream& Stream() { return zs_; }

private:
    z_stream zs_{};
};

}  // namespace

std::string DecodeBase64(std::string_view text) {
    std::string out;
    // The output is about 3/4 of the input; whitespace and padding only make it smaller.
    out.reserve(text.size() * 3 / 4);
    // buffer collects sextets and bits counts those not yet written out. After each output byte,
    // bits is below 8, and only the lowest bits of buffer are read.
    unsigned buffer = 0;
    int bits = 0;
    size_t padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = Sextet(c);
        // A data character after any '=' is refused, so padding may only end the text.
        if (v < 0 || padding > 0) throw ImportError("The compressed data is not Base64");
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        // Worked example: "TWE=" gives 18 bits from T, W and E. That writes "M" and then "a",
        // leaving 2 bits that are dropped at the end.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Fewer than 6 leftover bits are the filler of a short last group. Six or more mean a lone
    // character in the last group, as in "TWFuT". Missing "=" padding is accepted.
    if (padding > 2 || bits >= 6) throw ImportError("The compressed data is not Base64 (broken end)");
    return out;
}

std::string InflateZlib(std::string_view data, size_t limit) {
    Inflater inf;
    z_stream& zs = inf.Stream();
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char chunk[65536];
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const size_t got = sizeof chunk - zs.avail_out;
        // The size is checked before appending, so the output never passes limit.
        if (out.size() + got > limit) throw ImportError("The competitor list would be larger than 200 MB: refused");
        out.append(chunk, got);
        if (rc == Z_STREAM_END) return out;
        if (rc == Z_OK) {
            // Z_OK with the input used up and no new output means the stream stopped before its
            // end marker.
            if (zs.avail_in == 0 && got == 0) throw ImportError("The compressed data is truncated");
            continue;
        }
        // Z_BUF_ERROR with no input left means inflate cannot make progress: the data ended early.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) throw ImportError("The compressed data is truncated");
        throw ImportError(std::string("The compressed data is corrupt: ") + (zs.msg ? zs.msg : "zlib error"));
    }
}

std::string DeflateZlib(std::string_view bytes) {
    // compressBound is the largest possible result size. compress overwrites size with the actual
    // length, which the resize then keeps.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                 static_cast<uLong>(bytes.size())) != Z_OK)
        throw ImportError("zlib cannot compress");
    out.resize(size);
    return out;
}

std::string UnpackCompetitorList(std::string_view document) {
    pugi::xml_document doc;
    LoadXml(document, doc, "The competitor list");
    const pugi::xml_node root = doc.document_element();
    // Any document whose root is not CompressedData is returned as it is, after it has been parsed
    // as XML.
    if (std::string_view(root.name()) != "CompressedData") return std::string(document);
    std::string list;
    int index = 0;
    bool anyData = false;
    for (pugi::xml_node d = root.child("Data"); d; d = d.next_sibling("Data")) {
        anyData = true;
        ++index;
        try {
            // Each stream's limit is what is left of the total, so all streams together stay
            // within kMaxCompetitorListBytes. An error is re-thrown with the element's 1-based
            // position.
            list += InflateZlib(DecodeBase64(d.text().get()), kMaxCompetitorListBytes - list.size());
        } catch (const ImportError& e) {
            throw ImportError("Data element " + std::to_string(index) + ": " + e.what());
        }
    }
    // Without Data children, the root's own text is taken as a single stream.
    if (!anyData) list = InflateZlib(DecodeBase64(root.text().get()), kMaxCompetitorListBytes);
    return list;
}

}  // namespace orv
