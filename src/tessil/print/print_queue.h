// The print queue: tickets are handed over at once and printed one after another on the queue's own
// thread, so a slow, jammed or missing printer never holds up the reading of the next card. A ticket that
// fails is logged and kept; ReprintFailed puts the kept ones back in the queue.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tessil/print/print_job.h"

namespace orv {

class PrintQueue {
public:
    // Log lines come from the queue's thread; a window hands them on to its own thread.
    using Log = std::function<void(const std::string&)>;

    PrintQueue(std::unique_ptr<TicketPrinter> printer, Log log);
    // Prints what is still queued, flushes the printer and stops the thread.
    ~PrintQueue();
    PrintQueue(const PrintQueue&) = delete;
    PrintQueue& operator=(const PrintQueue&) = delete;

    // Queues a ticket and returns its number at once.
    int Submit(TicketInput input, std::string date);
    // Tickets queued or being printed.
    size_t Waiting() const;
    // Tickets that failed, oldest first.
    std::vector<TicketJob> Failed() const;
    // Queues the failed tickets again; returns how many.
    size_t ReprintFailed();
    // Blocks until nothing waits (for headless runs and tests).
    void WaitIdle();
    // Prints what is left, flushes the printer and stops; later Submits are refused with a log line.
    void Close();

    const std::string& PrinterName() const { return printerName_; }

private:
    void Run();
    void PrintOne(const TicketJob& job);

    std::unique_ptr<TicketPrinter> printer_;
    const std::string printerName_;
    Log log_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<TicketJob> queue_;
    std::vector<TicketJob> failed_;
    bool busy_ = false;
    bool closing_ = false;
    int next_ = 1;
    std::thread thread_;
};

}  // namespace orv
