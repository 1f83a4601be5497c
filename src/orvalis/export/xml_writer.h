// Streaming XML writer: elements, attributes and text go straight to an output file as they
// are written, so a document of any size never lives in memory. The layout is two spaces of
// indent per level, an element holding only text on one line, and an empty one as
// `<Name attr="v" />`.
//
// Texts and attribute values are UTF-8 and are escaped on the way: `&` `<` `>` in text, `&`
// `<` `"` in attribute values, where tab, line feed and carriage return become character
// references (`&#09;`) so that they survive reading back. Other control characters cannot be
// carried by XML 1.0 and are left out. A byte that is not valid UTF-8 is taken as the Latin-1
// character it stands for. In the ISO-8859-1 charset, characters past Latin-1 are written as
// character references (`&#352;`).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "orvalis/export/byte_sink.h"

namespace orv {

enum class XmlCharset { Utf8, Latin1 };

class XmlWriter {
public:
    XmlWriter(ByteSink& out, XmlCharset charset) : out_(out), charset_(charset) {}
    // A writer of a piece that goes inside depth open elements of another writer's document
    // (see Splice); the piece's elements are closed by the writer, the enclosing ones are not.
    XmlWriter(ByteSink& out, XmlCharset charset, size_t depth) : out_(out), charset_(charset), open_(depth, {"", true}) {}
    XmlCharset Charset() const { return charset_; }
    size_t Depth() const { return open_.size(); }

    // `<?xml version="1.0" encoding="…"?>` and a line break.
    void Declaration();
    // Opens an element; attributes may follow until its first child or text. Names are the
    // program's own constants (kept by reference until the element is closed).
    void Start(std::string_view name);
    void Attribute(std::string_view name, std::string_view value);
    void Attribute(std::string_view name, int64_t value);
    // Text content of the open element.
    void Text(std::string_view text);
    // Closes the innermost open element.
    void End();
    // `<name>text</name>`, also when the text is empty.
    void Element(std::string_view name, std::string_view text);
    void Element(std::string_view name, int64_t value);
    // Closes every open element (after an error, so that what was written stays well-formed).
    void EndAll();
    // Adds a piece made by a writer at this writer's depth (its children of the open element).
    void Splice(std::string_view piece);

private:
    struct Open {
        std::string_view name;
        bool hasChildren = false;
    };
    void CloseStartTag();
    // Ends the parent's start tag and begins the line of a new element inside it.
    void BeginChild();
    void NewLine(size_t depth);
    void Escaped(std::string_view text, bool attribute);
    void Character(unsigned code, std::string_view bytes);

    ByteSink& out_;
    XmlCharset charset_;
    std::vector<Open> open_;
    bool startTagOpen_ = false;
};

}  // namespace orv
