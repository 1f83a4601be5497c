// Choosing the printer for a ticket layout and a print target:
//   pdf:DIR       PDF files in DIR (driver layout, A5 or A4)
//   raw:QUEUE     raw jobs on a CUPS queue (an "APrint" layout)
//   printer:NAME  the system printer NAME: drawn for driver, A5 and A4 layouts, raw for an "APrint" layout
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tessil/print/layout_list.h"
#include "tessil/print/print_job.h"

namespace orv {

struct TicketPrinterChoice {
    std::unique_ptr<TicketPrinter> printer;
    std::vector<std::string> problems;  // values of the layout file replaced by defaults
};

// Throws LayoutError for a missing layout file or a layout that cannot print on the target, and
// std::invalid_argument for a target that is none of the three forms.
TicketPrinterChoice MakeTicketPrinter(const std::string& target, const LayoutChoice& layout, const std::string& programDir);

}  // namespace orv
