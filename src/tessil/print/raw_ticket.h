// The byte stream of a raw-printer ticket: the layout's start sequences, each line in the byte sequence of
// its font, converted to the printer's character set and through the layout's convert table, ended by CR LF;
// the stand label after its cut; the paper feed and the end cut. Written out in docs/tessil-tickets.md.
#pragma once
#include <string>

#include "tessil/print/layout_file.h"
#include "tessil/print/ticket_input.h"

namespace orv {

ByteSequence RawTicketBytes(const TicketInput& in, const RawLayout& layout, const std::string& date);

// A UTF-8 text in the layout's character set, every byte then passed through the convert table. Characters
// the character set lacks become "?".
ByteSequence RawText(const std::string& utf8, const RawLayout& layout);

}  // namespace orv
