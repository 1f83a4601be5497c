// The content of the tickets as lines of text, each with the font role it is printed in: the driver
// (and raw) ticket with its optional stand label, the A5 strip and the block a runner takes on the A4 page.
// Renderers only place these lines; every rule of what is printed lives here.
#pragma once
#include <string>
#include <vector>

#include "tessil/print/split_lines.h"
#include "tessil/print/ticket_input.h"

namespace orv {

enum class TicketFont { Header, Name, Result, Splits, Info, Big, Mini };

struct TicketLine {
    TicketFont font = TicketFont::Info;
    std::string text;
    bool newPage = false;  // this line starts a new page (the stand label)
};

inline constexpr const char* kTicketFooter = "Tessil - SPORTident readout";

// The runner's part of the driver and raw tickets (everything before the stand label).
std::vector<TicketLine> TicketBody(const TicketInput& in, const SplitFormats& formats, const std::string& date);

// The stand label: class, name, club, a rule and the result, in the result font.
std::vector<TicketLine> StandLabel(const TicketRecord& r);

// The driver-layout ticket: the body and, when the header asks for it, the stand label on a new page after
// seven empty lines. `date` is today's date in the short date form; `formats` the layout's split texts.
std::vector<TicketLine> DriverTicket(const TicketInput& in, const SplitFormats& formats, const std::string& date);

// The A5 strip (big result in TicketFont::Big, small texts in TicketFont::Mini).
std::vector<TicketLine> A5Ticket(const TicketInput& in);

// The block of one runner on the A4 page (all in TicketFont::Splits except the name line).
std::vector<TicketLine> A4Block(const TicketInput& in);

// Split formats of the A5 strip and the A4 page.
SplitFormats A5SplitFormats();
SplitFormats A4SplitFormats();

}  // namespace orv
