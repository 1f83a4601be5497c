// A ticket waiting to be printed, the printer interface the print queue drives, and the error a printer
// reports. Printers run on the print queue's thread, never on the user-interface thread.
#pragma once
#include <stdexcept>
#include <string>

#include "tessil/print/ticket_input.h"

namespace orv {

class PrintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TicketJob {
    int number = 0;    // running number given by the queue
    TicketInput input;
    std::string date;  // the day's date in the short form, printed at the foot
};

class TicketPrinter {
public:
    virtual ~TicketPrinter() = default;
    // Prints one ticket. Throws PrintError (or another std::exception) on failure.
    virtual void Print(const TicketJob& job) = 0;
    // Prints what the printer still collects (the A4 page); called when the queue closes.
    virtual void Flush() {}
    // What the log calls this printer, e.g. "PDF /tmp/x" or "raw queue Receipt".
    virtual std::string Name() const = 0;
};

}  // namespace orv
