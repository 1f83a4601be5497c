// Tickets drawn through Qt: the driver layout (receipt printers), the A5 strip and the A4 page, on a
// system printer (the printer list comes from CUPS) or into PDF files, one per ticket (one per page for A4).
// Runs on the print queue's thread: it paints only on printer and PDF devices.
#pragma once
#include <memory>
#include <string>

#include "tessil/print/a4_page.h"
#include "tessil/print/layout_file.h"
#include "tessil/print/layout_list.h"
#include "tessil/print/print_job.h"

class QPagedPaintDevice;
class QImage;

namespace orv {

struct PageTarget {
    bool pdf = true;    // true: PDF files in `where`, a folder; false: the system printer named `where`
    std::string where;
};

class PageTicketPrinter final : public TicketPrinter {
public:
    // Reads the layout (a driver file, or the A5 settings of the program directory). Throws LayoutError.
    PageTicketPrinter(PageTarget target, const LayoutChoice& layout, const std::string& programDir);
    ~PageTicketPrinter() override;

    void Print(const TicketJob& job) override;
    void Flush() override;
    std::string Name() const override;

    // Problems found in the layout file (values replaced by defaults).
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    void PrintDriver(const TicketJob& job);
    void PrintA5(const TicketJob& job);
    void PrintA4(const A4Page& page);

    PageTarget target_;
    LayoutKind kind_;
    DriverLayout driver_;
    A5Settings a5_;
    A4Collector a4_;
    int pages_ = 0;
    std::vector<std::string> problems_;
};

// The driver-layout ticket painted on an image (for the screenshots and the window's preview).
QImage RenderDriverTicket(const TicketJob& job, const DriverLayout& layout, int dpi = 150);

}  // namespace orv
