// tessil-cli test-print: the main window's "Test print" without a window: a sample ticket on a print target.
#include <ostream>

#include "tessil/cli/cli_command.h"
#include "tessil/cli/cli_options.h"
#include "tessil/cli/ticket_printing.h"

namespace orv::cli {

// Only the ticket options are accepted, and --print is required.
int RunTestPrint(std::span<const std::string> args, CliIo& io) {
    TicketOptions t;
    try {
        const CliOptions o = ParseCliOptions(args, kTicketValueOptions, kTicketFlagOptions);
        if (!o.positional.empty()) throw UsageError("unexpected argument " + o.positional.front());
        t = TicketOptionsFrom(o);
        if (t.target.empty()) throw UsageError("--print pdf:DIR|raw:QUEUE|printer:NAME is needed");
    } catch (const UsageError& e) {
        io.err << "tessil-cli test-print: " << e.what() << "\n" << UsageLine("test-print") << "\n";
        return kExitUsage;
    }
    // The application that can draw fonts must exist before TicketPrinting is built.
    EnsureTicketApp();
    try {
        TicketPrinting printing(t, io.out);
        TicketInput sample = SampleTicket();
        // The sample keeps its own speed unless --speed chose kmh or minkm.
        sample.speed = t.speed == SpeedOption::None ? sample.speed : t.speed;
        if (!t.advert.empty()) sample.header.advert = t.advert;
        sample.header.labelForStand = t.labelForStand;
        printing.Print(sample);
        printing.Close();
        // A non-empty Failed list gives exit 1, and the success line is not printed.
        if (!printing.Queue().Failed().empty()) return kExitFailed;
        io.out << "Test ticket printed: " << printing.Queue().PrinterName() << std::endl;
        return kExitOk;
    } catch (const std::exception& e) {
        io.err << "tessil-cli test-print: " << e.what() << "\n";
        return kExitFailed;
    }
}

}  // namespace orv::cli
