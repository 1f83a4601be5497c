// The print target rule.
#include "tessil/print/qt/ticket_printers.h"

#include <stdexcept>

#include "tessil/print/cups_raw_printer.h"
#include "tessil/print/layout_file.h"
#include "tessil/print/qt/page_ticket_printer.h"

namespace orv {

TicketPrinterChoice MakeTicketPrinter(const std::string& target, const LayoutChoice& layout, const std::string& programDir) {
    // Splits at the first colon: "pdf:/tmp/x" gives pdf and /tmp/x, "printer:A:B" gives printer
    // and "A:B"; without a colon both parts are empty and the target is refused.
    const auto colon = target.find(':');
    const std::string kind = colon == std::string::npos ? "" : target.substr(0, colon);
    const std::string where = colon == std::string::npos ? "" : target.substr(colon + 1);
    if (where.empty() || (kind != "pdf" && kind != "raw" && kind != "printer"))
        throw std::invalid_argument("print target \"" + target + "\" is none of pdf:DIR, raw:QUEUE, printer:NAME");
    TicketPrinterChoice out;
    // The layout decides the printer type: a raw layout prints as raw jobs on the queue named by
    // where, whether the target says raw or printer.
    if (layout.kind == LayoutKind::Raw) {
        if (kind == "pdf") throw LayoutError("the raw-printer layout " + layout.text + " cannot print to PDF files");
        RawLayout raw = LoadRawLayout(layout.path);
        out.problems = raw.problems;
        out.printer = std::make_unique<CupsRawPrinter>(where, std::move(raw));
        return out;
    }
    if (kind == "raw") throw LayoutError("a raw queue needs an \"APrint\" layout, not " + layout.text);
    auto page = std::make_unique<PageTicketPrinter>(PageTarget{kind == "pdf", where}, layout, programDir);
    // The problems are copied before ownership of the printer moves into the result.
    out.problems = page->Problems();
    out.printer = std::move(page);
    return out;
}

}  // namespace orv
