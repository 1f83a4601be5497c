// Code page conversion over iconv, one descriptor per call held by RAII.
#include "common/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/utf8.h"

namespace orv {
namespace {

// Owns one iconv descriptor from construction to destruction. Copying is deleted, so only one
// object closes the descriptor. The constructor throws when iconv cannot open the pair, and the
// message names the side that is not UTF-8.
class Converter {
public:
    Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw CodePageError("Unknown code page: " + (to == "UTF-8" ? from : to));
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole text; on failure returns false and sets failedAt to the input offset.
    bool Run(std::string_view in, std::string& out, size_t& failedAt) {
        out.clear();
        // This starts with four output bytes per input byte plus slack. An E2BIG failure doubles
        // the buffer and the loop resumes where it stopped.
        out.resize(in.size() * 4 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft > 0) {
            // A successful call has taken all the input, so the loop ends.
            if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) {
                // A resize may move the buffer, so the write position is kept as an offset and dst
                // is rebuilt from it.
                const size_t used = static_cast<size_t>(dst - out.data());
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = out.size() - used;
                continue;
            }
            // Any other failure stops at the input offset where iconv left src, which is the first
            // byte that did not convert.
            failedAt = in.size() - srcLeft;
            return false;
        }
        out.resize(static_cast<size_t>(dst - out.data()));
        return true;
    }

private:
    iconv_t cd_;
};

// Bytes of the UTF-8 sequence that starts rest, by its lead byte (at most rest's size).
size_t Utf8SequenceLength(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    // A lead byte below 0x80 means one byte, 0xF0 or above means four, 0xE0 or above means three,
    // and anything else means two. The result is capped at the bytes left, so a cut-off tail is
    // not read past.
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return std::min(n, rest.size());
}

const char* kHex = "0123456789ABCDEF";

}  // namespace

std::string CodePageToUtf8(std::string_view text, const std::string& codePage, size_t firstByte) {
    Converter conv("UTF-8", codePage);
    std::string out;
    size_t at = 0;
    if (!conv.Run(text, out, at)) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::string hex{kHex[byte >> 4], kHex[byte & 15]};
        // The position is 1-based and counted from firstByte: a failure at offset 4 in a piece
        // that starts at file offset 100 names byte 105.
        throw CodePageError("Byte " + std::to_string(firstByte + at + 1) + " (0x" + hex +
                            ") is not a character of code page " +
                            codePage);
    }
    return out;
}

std::string Utf8ToCodePage(std::string_view text, const std::string& codePage) {
    Converter conv(codePage, "UTF-8");
    std::string out;
    size_t at = 0;
    if (!conv.Run(text, out, at)) {
        const std::string_view rest = text.substr(at);
        // Only the sequence at the failure point is checked. This tells malformed UTF-8 apart from
        // a valid character that the code page lacks.
        if (!IsValidUtf8(rest.substr(0, Utf8SequenceLength(rest))))
            throw CodePageError("Invalid UTF-8 at byte " + std::to_string(at + 1));
        const std::string ch(Utf8Left(rest, 1));
        throw CodePageError("Character \"" + ch + "\" at byte " + std::to_string(at + 1) +
                            " has no counterpart in code page " + codePage);
    }
    return out;
}

bool IsKnownCodePage(const std::string& codePage) {
    iconv_t cd = iconv_open("UTF-8", codePage.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

std::string TextFileToUtf8(std::string_view bytes, const std::string& codePage) {
    // With a byte order mark, the code page is never used. Invalid UTF-8 after the mark throws.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        if (!IsValidUtf8(bytes)) throw CodePageError("The file starts with a UTF-8 mark but is not valid UTF-8");
        return std::string(bytes);
    }
    // Valid UTF-8 is taken before the code page, so code-page text whose bytes also form valid
    // UTF-8 is read as UTF-8. Plain ASCII comes out the same either way.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return CodePageToUtf8(bytes, codePage);
}

}  // namespace orv
