// Raw ticket bytes from the ticket content.
#include "tessil/print/raw_ticket.h"

#include "common/code_page.h"
#include "tessil/print/ticket_content.h"

namespace orv {

namespace {

// UTF-8 to the printer's code page; a character the code page lacks (or broken UTF-8) prints as '?'.
std::string ToCodepage(const std::string& utf8, const std::string& codepage) {
    try {
        // The whole text is converted in one go; only when that fails is it redone one character
        // at a time.
        return Utf8ToCodePage(utf8, codepage);
    } catch (const CodePageError&) {
        // Converted one character at a time below.
    }
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t n = 1;
        while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
        try {
            out += Utf8ToCodePage(std::string_view(utf8).substr(i, n), codepage);
        } catch (const CodePageError&) {
            out += '?';
        }
        i += n;
    }
    return out;
}

class RawWriter {
public:
    explicit RawWriter(const RawLayout& l) : l_(l) {}

    void Bytes(const ByteSequence& b) { out_.insert(out_.end(), b.begin(), b.end()); }

    void Line(TicketFont font, const std::string& text) {
        const ByteSequence& seq = Sequence(font);
        // The font's byte sequence is sent only when it differs from the previous line's, compared
        // by address within the layout.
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
        // Result lines use the big font, split lines the splits font, every other line the normal
        // font.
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
        // A result line is appended to the previous line when that one is also a result and the
        // layout asks for one line.
        const bool joinResult = l.resultsInOneLine && line.font == TicketFont::Result && !out.empty() &&
                                out.back().font == TicketFont::Result;
        // Split lines beginning with "---" are never joined and restart the count.
        const bool isSplit = line.font == TicketFont::Splits && line.text.rfind("---", 0) != 0;
        // With splitsColumns 3, splits one to three share a line and the fourth starts a new one,
        // because the count is 1 right after a push.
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
    // Every byte of the converted text is passed through the 256-entry convert table, indexed as
    // unsigned.
    for (unsigned char c : text) out.push_back(layout.convert[c]);
    return out;
}

ByteSequence RawTicketBytes(const TicketInput& in, const RawLayout& layout, const std::string& date) {
    RawWriter w(layout);
    // The initialise and character-set sequences come before any text.
    w.Bytes(layout.initialize);
    w.Bytes(layout.characterSet);
    for (const TicketLine& line : Arrange(TicketBody(in, layout.Formats(), date), layout)) w.Line(line.font, line.text);
    // The stand label is printed only when the header asks for it, after its own feed and cut.
    if (in.header.labelForStand) {
        w.Feed(layout.linesBeforeLabel);
        w.Bytes(layout.labelCut);
        for (const TicketLine& line : StandLabel(in.record)) w.Line(line.font, line.text);
        w.Feed(layout.linesAfterLabel);
    }
    // The final feed and end cut come last, after any label.
    w.Feed(layout.linesBeforeEnd);
    w.Bytes(layout.endCut);
    return w.Take();
}

}  // namespace orv
