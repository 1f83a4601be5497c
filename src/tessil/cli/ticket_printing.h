// Tickets for the headless commands: "--print pdf:DIR|raw:QUEUE|printer:NAME" with "--layout NAME" (A4, A5 or
// a layout file, by path or by name in "--program-dir"), printed through the print queue; printer failures
// are written to the output like log lines, on the Qt application's thread (see EnsureTicketApp).
#pragma once
#include <iosfwd>
#include <memory>
#include <optional>
#include <set>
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
    std::string programDir = ".";  // --program-dir (default: the window's settings folder): layout files, A5_Liistakule.ini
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
    std::unique_ptr<PrintQueue> queue_;
};

struct CliOptions;

// The ticket options of a command line (target empty when "--print" is absent). Throws UsageError.
TicketOptions TicketOptionsFrom(const CliOptions& o);
// The option names TicketOptionsFrom reads.
inline const std::set<std::string> kTicketValueOptions = {"--print", "--layout", "--program-dir", "--speed", "--advert"};
inline const std::set<std::string> kTicketFlagOptions = {"--label"};

// Makes sure a Qt application that can draw text exists (before any other Qt application is made): tickets
// are drawn with fonts. Uses the offscreen platform unless QT_QPA_PLATFORM says otherwise.
void EnsureTicketApp();

// Today's date as printed at the foot of a ticket.
std::string TicketDate();

}  // namespace orv::cli
