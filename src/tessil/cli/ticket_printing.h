// Tickets for the headless commands: "--print pdf:DIR|raw:QUEUE|printer:NAME" with "--layout NAME" (A4, A5 or
// a layout file, by path or by name in "--program-dir"), printed through the print queue; printer failures
// are written to the output like log lines.
#pragma once
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tessil/print/print_queue.h"
#include "tessil/print/ticket_input.h"

namespace orv {
class ReadoutFlow;
}

namespace orv::cli {

struct TicketOptions {
    std::string target;            // empty: no tickets
    std::string layout = "A5";     // --layout
    std::string programDir = ".";  // --program-dir: where layout files and A5_Liistakule.ini are looked up
    SpeedOption speed = SpeedOption::None;
    std::string advert;
    bool labelForStand = false;
};

// The options the read command and test-print share, with their usage text.
inline constexpr const char* kTicketUsage =
    "[--print pdf:DIR|raw:QUEUE|printer:NAME] [--layout A4|A5|FILE.spd] [--program-dir DIR] [--speed kmh|minkm] "
    "[--advert TEXT] [--label]";

class TicketPrinting {
public:
    // Throws LayoutError, std::invalid_argument (wrong target) as MakeTicketPrinter does.
    TicketPrinting(const TicketOptions& o, std::ostream& out);
    ~TicketPrinting();

    // Prints every answered readout and open-course result of the flow.
    void Attach(ReadoutFlow& flow);
    void Print(TicketInput in);
    // Prints what waits and stops.
    void Close();
    PrintQueue& Queue() { return *queue_; }

private:
    TicketOptions o_;
    std::ostream& out_;
    std::mutex outMutex_;
    std::unique_ptr<PrintQueue> queue_;
};

// Parses "--speed": "kmh", "minkm" or "none".
std::optional<SpeedOption> ParseSpeed(const std::string& text);

// Today's date as printed at the foot of a ticket.
std::string TicketDate();

}  // namespace orv::cli
