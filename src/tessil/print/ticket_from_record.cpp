// Result record to ticket input.
#include "tessil/print/ticket_from_record.h"

#include "common/utf8.h"

namespace orv {

// The fields are copied one for one, and the punches keep the record's order. The note is left
// empty; TicketFromReply fills it in.
TicketRecord TicketRecordFrom(const TResultRecord& r) {
    TicketRecord t;
    t.name = r.Name;
    t.className = r.ClassName;
    t.club = r.Club;
    t.resultText = r.ResultText;
    t.cardNumber = r.CardNumber;
    t.runnerNumber = r.RunnerNumber;
    t.startTime = r.StartTime;
    t.finishTime = r.FinishTime;
    t.statusCode = r.StatusCode;
    t.rentalCard = r.RentalCard;
    t.punches.reserve(r.Punches.size());
    for (const RecordPunch& p : r.Punches) t.punches.push_back({p.Code, p.Time, p.Mark});
    return t;
}

// Utf8Left cuts the title to 70 and the advert to 75, the limits TicketHeader states.
TicketHeader MakeTicketHeader(bool labelForStand, const std::string& title, const std::string& advert, int eventMode) {
    TicketHeader h;
    h.labelForStand = labelForStand;
    h.title = Utf8Left(title, 70);
    h.advert = Utf8Left(advert, 75);
    h.eventMode = eventMode;
    return h;
}

// The reply's extra values become the leg lengths, in metres, one per counted control. The reply's
// note replaces the empty note TicketRecordFrom left.
TicketInput TicketFromReply(const ResultReply& reply, const TicketHeader& header, SpeedOption speed) {
    TicketInput in;
    in.record = TicketRecordFrom(reply.record);
    in.record.note = reply.note;
    in.legLengths.assign(reply.extra.begin(), reply.extra.end());
    in.header = header;
    in.speed = speed;
    return in;
}

}  // namespace orv
