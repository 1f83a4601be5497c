// Headless ticket printing.
#include "tessil/cli/ticket_printing.h"

#include <ctime>
#include <ostream>

#include "tessil/flow/readout_flow.h"
#include "tessil/print/layout_list.h"
#include "tessil/print/qt/ticket_printers.h"
#include "tessil/print/ticket_from_record.h"

namespace orv::cli {

std::optional<SpeedOption> ParseSpeed(const std::string& text) {
    if (text == "kmh") return SpeedOption::Kmh;
    if (text == "minkm") return SpeedOption::MinKm;
    if (text == "none") return SpeedOption::None;
    return std::nullopt;
}

std::string TicketDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d.%m.%Y", &local);
    return buf;
}

TicketPrinting::TicketPrinting(const TicketOptions& o, std::ostream& out) : o_(o), out_(out) {
    TicketPrinterChoice choice = MakeTicketPrinter(o.target, LayoutByName(o.layout, o.programDir), o.programDir);
    for (const std::string& p : choice.problems) out_ << o.layout << ": " << p << std::endl;
    queue_ = std::make_unique<PrintQueue>(std::move(choice.printer), [this](const std::string& line) {
        std::lock_guard lock(outMutex_);
        std::string text = line;
        for (char& c : text)
            if (c == '\r') c = ' ';
        out_ << text << std::endl;
    });
}

TicketPrinting::~TicketPrinting() { Close(); }

void TicketPrinting::Attach(ReadoutFlow& flow) {
    const auto header = [this, &flow] {
        return MakeTicketHeader(o_.labelForStand, flow.Event().title, o_.advert, flow.Event().mode);
    };
    auto answered = flow.observer.answered;
    flow.observer.answered = [this, header, answered](const ResultReply& reply) {
        if (answered) answered(reply);
        Print(TicketFromReply(reply, header(), o_.speed));
    };
    auto openCourse = flow.observer.openCourse;
    flow.observer.openCourse = [this, header, openCourse](const TResultRecord& r) {
        if (openCourse) openCourse(r);
        Print(TicketFromReply(ResultReply{r, {}}, header(), o_.speed));
    };
}

void TicketPrinting::Print(TicketInput in) {
    if (queue_) queue_->Submit(std::move(in), TicketDate());
}

void TicketPrinting::Close() {
    if (queue_) queue_->Close();
}

}  // namespace orv::cli
