// Tickets from the readout flow's result records: the server's answer (with its leg lengths) or an
// open-course result, with the header block and the speed option of the station's settings.
#pragma once
#include "tessil/flow/result_record.h"
#include "tessil/print/ticket_input.h"

namespace orv {

TicketRecord TicketRecordFrom(const TResultRecord& r);

// The header block: label switch, event title (cut to 70 characters), advert (cut to 75) and event mode.
TicketHeader MakeTicketHeader(bool labelForStand, const std::string& title, const std::string& advert, int eventMode);

TicketInput TicketFromReply(const ResultReply& reply, const TicketHeader& header, SpeedOption speed);

}  // namespace orv
