// Raw jobs with libcups: create the job, send one document in the raw format, finish it.
#include "tessil/print/cups_raw_printer.h"

#include <cups/cups.h>

#include <memory>

#include "tessil/print/raw_ticket.h"

namespace orv {

namespace {

// Deleter for the scheduler connection, so each return or throw in SendRawJob and CupsQueueNames
// closes it.
struct HttpCloser {
    void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

// An empty server means the scheduler from cupsServer(). A text starting with '/' is a socket path
// and keeps the default IPP port.
Http Connect(const std::string& server) {
    std::string host = server.empty() ? cupsServer() : server;
    int port = ippPort();
    if (!host.empty() && host[0] != '/') {
        const auto colon = host.rfind(':');
        // The port is split off only when there is exactly one colon: "printhost:8631" gives host
        // "printhost" and port 8631, while a text with several colons keeps ippPort(). A port that
        // is not a number comes out as 0 from atoi.
        if (colon != std::string::npos && host.find(':') == colon) {
            port = std::atoi(host.c_str() + colon + 1);
            host.resize(colon);
        }
    }
    // The connection is blocking, with a 10000 ms timeout; a failed connect yields a null Http,
    // which the callers test.
    return Http(httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr));
}

// Reads the library's last error, so it must be called right after the CUPS call that failed.
[[noreturn]] void Fail(const std::string& queue) {
    throw PrintError("Printer ERROR " + queue + "\r #" + std::to_string(static_cast<int>(cupsLastError())) + " " +
                     cupsLastErrorString());
}

}  // namespace

// The steps run in a fixed order: create the job, start its one raw document, write the bytes,
// finish the document. Any step that fails throws and abandons the rest.
int SendRawJob(const std::string& server, const std::string& queue, const std::string& title, const ByteSequence& data) {
    const Http http = Connect(server);
    if (!http)
        throw PrintError("Printer ERROR " + queue + "\r #" + std::to_string(static_cast<int>(cupsLastError())) +
                         " cannot reach the print scheduler " + (server.empty() ? std::string(cupsServer()) : server));
    const int job = cupsCreateJob(http.get(), queue.c_str(), title.c_str(), 0, nullptr);
    if (job <= 0) Fail(queue);
    if (cupsStartDocument(http.get(), queue.c_str(), job, title.c_str(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
        Fail(queue);
    // Empty data skips the write, so the job holds an empty document. After a failed write the
    // open document is finished before the error is thrown.
    if (!data.empty() &&
        cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(data.data()), data.size()) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(http.get(), queue.c_str());
        Fail(queue);
    }
    if (cupsFinishDocument(http.get(), queue.c_str()) != IPP_STATUS_OK) Fail(queue);
    return job;
}

void CupsRawPrinter::Print(const TicketJob& job) {
    SendRawJob(server_, queue_, kRawJobName, RawTicketBytes(job.input, layout_, job.date));
}

// Any queue list that cannot be read, whether from an unreachable scheduler or zero destinations,
// gives an empty vector rather than an error.
std::vector<std::string> CupsQueueNames(const std::string& server) {
    std::vector<std::string> out;
    const Http http = Connect(server);
    if (!http) return out;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(http.get(), &dests);
    for (int i = 0; i < n; ++i) out.emplace_back(dests[i].name);
    // cupsGetDests2 allocates the destination array; it is freed here after the names have been
    // copied into out.
    cupsFreeDests(n, dests);
    return out;
}

}  // namespace orv
