// Raw tickets through the CUPS scheduler: one job named "SPORTident Result" in the raw document format on
// a queue. The scheduler is the system's (or $CUPS_SERVER), or one given as "host:port" or a socket path.
#pragma once
#include <string>

#include "tessil/print/layout_file.h"
#include "tessil/print/print_job.h"

namespace orv {

inline constexpr const char* kRawJobName = "SPORTident Result";

// Sends bytes as one raw job; returns the job id. Throws PrintError("Printer ERROR " + queue + "\r #" + the
// IPP status and its text) when the scheduler cannot be reached or refuses the job.
int SendRawJob(const std::string& server, const std::string& queue, const std::string& title, const ByteSequence& data);

class CupsRawPrinter final : public TicketPrinter {
public:
    CupsRawPrinter(std::string queue, RawLayout layout, std::string server = {})
        : queue_(std::move(queue)), layout_(std::move(layout)), server_(std::move(server)) {}

    void Print(const TicketJob& job) override;
    std::string Name() const override { return "raw queue " + queue_; }

private:
    std::string queue_;
    RawLayout layout_;
    std::string server_;
};

// The names of the scheduler's queues (empty when none can be read).
std::vector<std::string> CupsQueueNames(const std::string& server = {});

}  // namespace orv
