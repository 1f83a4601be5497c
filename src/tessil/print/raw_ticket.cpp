// Raw ticket bytes from the ticket content.
#include "tessil/print/raw_ticket.h"

#include <iconv.h>

#include <cerrno>

#include <memory>

#include "tessil/print/ticket_content.h"

namespace orv {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// UTF-8 to a single-byte character set; unknown characters and a broken text give '?'.
std::string ToCodepage(const std::string& utf8, const std::string& codepage) {
    bool plain = true;
    for (unsigned char c : utf8) plain = plain && c < 0x80;
    if (plain || codepage.empty() || codepage == "UTF-8") return utf8;
    const iconv_t raw = iconv_open(codepage.c_str(), "UTF-8");
    if (raw == reinterpret_cast<iconv_t>(-1)) return utf8;
    const std::unique_ptr<void, IconvCloser> cd(raw);
    std::string out;
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char buf[256];
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = iconv(raw, &in, &inLeft, &o, &oLeft);
        out.append(buf, o);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // Skip one whole UTF-8 character and print a question mark in its place.
            out += '?';
            size_t skip = 1;
            while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
            in += skip;
            inLeft -= skip;
        }
    }
    return out;
}

class RawWriter {
public:
    explicit RawWriter(const RawLayout& l) : l_(l) {}

    void Bytes(const ByteSequence& b) { out_.insert(out_.end(), b.begin(), b.end()); }

    void Line(TicketFont font, const std::string& text) {
        const ByteSequence& seq = Sequence(font);
        if (&seq != current_) {
            Bytes(seq);
            current_ = &seq;
        }
        Bytes(RawText(text, l_));
        Feed(1);
    }

    void Feed(int lines) {
        for (int i = 0; i < lines; ++i) {
            out_.push_back('\r');
            out_.push_back('\n');
        }
    }

    ByteSequence Take() { return std::move(out_); }

private:
    const ByteSequence& Sequence(TicketFont f) const {
        if (f == TicketFont::Result) return l_.bigFont;
        if (f == TicketFont::Splits) return l_.splitsFont;
        return l_.normalFont;
    }

    const RawLayout& l_;
    ByteSequence out_;
    const ByteSequence* current_ = nullptr;
};

// Result lines joined into one when the layout asks for it; split lines joined SplitsColums to a line.
std::vector<TicketLine> Arrange(std::vector<TicketLine> lines, const RawLayout& l) {
    std::vector<TicketLine> out;
    int splitsInLine = 0;
    for (TicketLine& line : lines) {
        const bool joinResult = l.resultsInOneLine && line.font == TicketFont::Result && !out.empty() &&
                                out.back().font == TicketFont::Result;
        const bool isSplit = line.font == TicketFont::Splits && line.text.rfind("---", 0) != 0;
        const bool joinSplit = isSplit && splitsInLine > 0 && splitsInLine < l.splitsColumns;
        if (joinResult || joinSplit) {
            out.back().text += " " + line.text;
        } else {
            out.push_back(std::move(line));
            splitsInLine = 0;
        }
        splitsInLine = isSplit ? splitsInLine + 1 : 0;
    }
    return out;
}

}  // namespace

ByteSequence RawText(const std::string& utf8, const RawLayout& layout) {
    const std::string text = ToCodepage(utf8, layout.codepage);
    ByteSequence out;
    out.reserve(text.size());
    for (unsigned char c : text) out.push_back(layout.convert[c]);
    return out;
}

ByteSequence RawTicketBytes(const TicketInput& in, const RawLayout& layout, const std::string& date) {
    RawWriter w(layout);
    w.Bytes(layout.initialize);
    w.Bytes(layout.characterSet);
    for (const TicketLine& line : Arrange(TicketBody(in, layout.Formats(), date), layout)) w.Line(line.font, line.text);
    if (in.header.labelForStand) {
        w.Feed(layout.linesBeforeLabel);
        w.Bytes(layout.labelCut);
        for (const TicketLine& line : StandLabel(in.record)) w.Line(line.font, line.text);
        w.Feed(layout.linesAfterLabel);
    }
    w.Feed(layout.linesBeforeEnd);
    w.Bytes(layout.endCut);
    return w.Take();
}

}  // namespace orv
