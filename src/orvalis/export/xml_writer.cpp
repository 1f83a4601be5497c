// Streaming XML writing: layout, escaping and the output charset.
#include "orvalis/export/xml_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "common/utf8.h"

namespace orv {
namespace {

// Bytes that are not written as they stand: control characters, markup characters and every
// byte of a multi-byte character (checked and, for ISO-8859-1, converted).
using ByteTable = std::array<bool, 256>;
constexpr ByteTable SpecialBytes(bool attribute) {
    ByteTable t{};
    for (int c = 0; c < 0x20; ++c) t[c] = true;
    for (int c = 0x80; c < 0x100; ++c) t[c] = true;
    t['&'] = t['<'] = true;
    if (attribute) {
        t['"'] = true;
    } else {
        t['>'] = true;
        t['\t'] = t['\n'] = t['\r'] = false;
    }
    return t;
}
constexpr ByteTable kTextSpecial = SpecialBytes(false);
constexpr ByteTable kAttributeSpecial = SpecialBytes(true);

// An element written in one piece is at most this long.
constexpr size_t kPieceSize = 256;

constexpr std::string_view kIndent =
    "\n                                                                                ";

}  // namespace

void XmlWriter::Declaration() {
    out_.Write(charset_ == XmlCharset::Utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            : "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n");
}

void XmlWriter::CloseStartTag() {
    if (!startTagOpen_) return;
    out_.Put('>');
    startTagOpen_ = false;
}

void XmlWriter::NewLine(size_t depth) {
    // The line break and indent are copied in blocks of a fixed size, which is far quicker
    // than a copy of a varying length for these few bytes.
    constexpr size_t kBlock = 16;
    const size_t size = 1 + 2 * depth;
    if (size + kBlock > kIndent.size()) {
        out_.Put('\n');
        for (size_t i = 1; i < size; ++i) out_.Put(' ');
        return;
    }
    char* p = out_.Room(size + kBlock);
    for (size_t done = 0; done < size; done += kBlock) std::memcpy(p + done, kIndent.data() + done, kBlock);
    out_.Advance(size);
}

void XmlWriter::BeginChild() {
    if (open_.empty()) return;
    CloseStartTag();
    open_.back().hasChildren = true;
    NewLine(open_.size());
}

void XmlWriter::Start(std::string_view name) {
    BeginChild();
    out_.Put('<');
    out_.Write(name);
    open_.push_back({name, false});
    startTagOpen_ = true;
}

void XmlWriter::Attribute(std::string_view name, std::string_view value) {
    out_.Put(' ');
    out_.Write(name);
    out_.Write("=\"");
    Escaped(value, true);
    out_.Put('"');
}

void XmlWriter::Attribute(std::string_view name, int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    Attribute(name, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void XmlWriter::Text(std::string_view text) {
    CloseStartTag();
    Escaped(text, false);
}

void XmlWriter::End() {
    const Open element = open_.back();
    open_.pop_back();
    if (startTagOpen_) {
        out_.Write(" />");
        startTagOpen_ = false;
    } else {
        if (element.hasChildren) NewLine(open_.size());
        out_.Write("</");
        out_.Write(element.name);
        out_.Put('>');
    }
    if (open_.empty()) out_.Put('\n');
}

void XmlWriter::Element(std::string_view name, std::string_view text) {
    // Most elements of a list are a short plain text: they go out in one piece.
    const size_t size = 2 * name.size() + text.size() + 5;
    bool plain = size <= kPieceSize;
    for (size_t i = 0; plain && i < text.size(); ++i) plain = !kTextSpecial[static_cast<unsigned char>(text[i])];
    if (!plain) {
        Start(name);
        Text(text);
        End();
        return;
    }
    BeginChild();
    char* p = out_.Room(size);
    *p++ = '<';
    p = std::copy(name.begin(), name.end(), p);
    *p++ = '>';
    p = std::copy(text.begin(), text.end(), p);
    *p++ = '<';
    *p++ = '/';
    p = std::copy(name.begin(), name.end(), p);
    *p = '>';
    out_.Advance(size);
    if (open_.empty()) out_.Put('\n');
}

void XmlWriter::Element(std::string_view name, int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    Element(name, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

void XmlWriter::EndAll() {
    while (!open_.empty()) End();
}

void XmlWriter::Splice(std::string_view piece) {
    if (piece.empty()) return;
    CloseStartTag();
    if (!open_.empty()) open_.back().hasChildren = true;
    out_.Write(piece);
}

void XmlWriter::Character(unsigned code, std::string_view bytes) {
    if (code == 0xFFFE || code == 0xFFFF) return;  // not characters of XML
    if (charset_ == XmlCharset::Latin1) {
        if (code <= 0xFF) {
            out_.Put(static_cast<char>(code));
            return;
        }
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, code);
        out_.Write("&#");
        out_.Write(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
        out_.Put(';');
    } else if (!bytes.empty()) {
        out_.Write(bytes);
    } else {  // a stray byte read as Latin-1 (0x80..0xFF)
        out_.Put(static_cast<char>(0xC0 | code >> 6));
        out_.Put(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void XmlWriter::Escaped(std::string_view text, bool attribute) {
    const ByteTable& special = attribute ? kAttributeSpecial : kTextSpecial;
    size_t plain = 0;  // start of the bytes not yet written, which stand as they are
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!special[c]) {
            ++i;
            continue;
        }
        out_.Write(text.substr(plain, i - plain));
        size_t next = i + 1;
        switch (c) {
            case '&': out_.Write("&amp;"); break;
            case '<': out_.Write("&lt;"); break;
            case '>': out_.Write("&gt;"); break;
            case '"': out_.Write("&quot;"); break;
            case '\t': out_.Write("&#09;"); break;
            case '\n': out_.Write("&#10;"); break;
            case '\r': out_.Write("&#13;"); break;
            default:
                if (c < 0x80) break;  // a control character XML cannot hold
                if (const Utf8Char ch = Utf8CharAt(text, i); ch.length > 0) {
                    Character(ch.codePoint, text.substr(i, ch.length));
                    next = i + ch.length;
                } else {
                    Character(c, {});
                }
        }
        i = next;
        plain = next;
    }
    out_.Write(text.substr(plain));
}

}  // namespace orv
