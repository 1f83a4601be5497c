// Streaming the lines of an entry text file.
#include "orvalis/prep/entry_text_stream.h"

#include "common/code_page.h"
#include "common/utf8.h"
#include "orvalis/prep/entry_file.h"

namespace orv {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Streams UTF-8 validity over pieces: a character cut at a piece's end is carried over.
class Utf8Check {
public:
    // Appends the piece to the bytes left over from the last call and walks whole sequences. A
    // tail of fewer than 4 bytes that could still become a character is kept for the next call;
    // anything else marks the file as not UTF-8 for good.
    void Feed(std::string_view piece) {
        if (!valid_) return;
        carry_.append(piece);
        size_t i = 0;
        while (i < carry_.size()) {
            const size_t len = Utf8SequenceAt(carry_, i);
            if (len > 0) {
                i += len;
                continue;
            }
            // If a piece ends in the first two bytes of a three-byte character, the loop stops
            // here and both bytes stay in carry_ until the next piece completes them.
            if (carry_.size() - i < 4 && !Broken(std::string_view(carry_).substr(i))) break;  // may go on
            valid_ = false;
            return;
        }
        carry_.erase(0, i);
    }
    // Bytes still carried at the end are a cut-off character, so a file that ends in the middle of
    // one is not UTF-8.
    bool Valid() const { return valid_ && carry_.empty(); }

private:
    // True when the bytes cannot start a character, however the file goes on.
    static bool Broken(std::string_view rest) {
        const auto lead = static_cast<unsigned char>(rest[0]);
        // Bytes 0x80–0xC1 are continuation bytes or overlong leads, and 0xF5 and above never start
        // a UTF-8 character.
        if (lead < 0xC2 || lead > 0xF4) return true;
        for (size_t k = 1; k < rest.size(); ++k)
            if ((static_cast<unsigned char>(rest[k]) & 0xC0) != 0x80) return true;
        return false;
    }
    std::string carry_;
    bool valid_ = true;
};

}  // namespace

EntryTextStream::EntryTextStream(const std::string& path, const std::string& codePage)
    : in_(path, std::ios::binary), codePage_(codePage) {
    if (!in_) throw ImportError("Cannot read " + path);
    // Reads in 64 KiB pieces. `at` counts the bytes before the current piece, so the zero-byte
    // message gives a 1-based position in the file.
    std::string piece(1 << 16, '\0');
    Utf8Check check;
    size_t at = 0;
    bool marked = false;
    // The gcount test lets the last, short piece be checked even though read reported failure on
    // it.
    while (in_.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in_.gcount() > 0) {
        std::string_view got(piece.data(), static_cast<size_t>(in_.gcount()));
        if (const size_t zero = got.find('\0'); zero != std::string_view::npos)
            throw ImportError("Not a text file: byte " + std::to_string(at + zero + 1) + " is a zero byte");
        // Only the first piece can hold the mark. It is removed before the check, so a marked file
        // is judged on the text after the mark.
        if (at == 0 && got.substr(0, 3) == kUtf8Mark) {
            marked = true;
            got.remove_prefix(3);
        }
        check.Feed(got);
        at += static_cast<size_t>(in_.gcount());
    }
    if (in_.bad()) throw ImportError("Cannot read " + path);
    utf8_ = check.Valid();
    if (marked && !utf8_) throw ImportError("The file starts with a UTF-8 mark but is not valid UTF-8");
    // Clears the end-of-file state left by the first pass, so Next can read the file again from
    // the start.
    in_.clear();
    in_.seekg(0);
}

bool EntryTextStream::Next(std::string& line) {
    if (!std::getline(in_, raw_)) return false;
    const size_t start = offset_;
    // The offset counts the raw line, including any '\r', plus one for the '\n' that getline
    // consumed. `start` is handed to the code page conversion together with the line.
    offset_ += raw_.size() + 1;
    if (!raw_.empty() && raw_.back() == '\r') raw_.pop_back();
    // The first pass left the mark in the stream, so the first line still carries it and loses it
    // here.
    if (index_ == 0 && std::string_view(raw_).substr(0, 3) == kUtf8Mark) raw_.erase(0, 3);
    ++index_;
    if (utf8_) {
        line.swap(raw_);
    } else {
        try {
            line = CodePageToUtf8(raw_, codePage_, start);
        } catch (const CodePageError& e) {
            throw ImportError(e.what());
        }
    }
    // Only the first line with any non-blank text is tested for the XML start; later lines
    // beginning with '<' pass.
    if (!sawText_) {
        const size_t at = line.find_first_not_of(" \t");
        if (at != std::string::npos) {
            sawText_ = true;
            if (line[at] == '<') throw ImportError("The file is an XML file, not a text entry file");
        }
    }
    return true;
}

}  // namespace orv
