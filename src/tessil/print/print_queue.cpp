// The print queue's thread: takes the oldest ticket, prints it outside the lock, records a failure.
#include "tessil/print/print_queue.h"

namespace orv {

PrintQueue::PrintQueue(std::unique_ptr<TicketPrinter> printer, Log log)
    : printer_(std::move(printer)), printerName_(printer_->Name()), log_(std::move(log)) {
    // The thread is started only in the body, after every member it uses in Run has been
    // constructed; Run receives this and touches the queue only under mutex_.
    thread_ = std::thread([this] { Run(); });
}

PrintQueue::~PrintQueue() { Close(); }

int PrintQueue::Submit(TicketInput input, std::string date) {
    std::lock_guard lock(mutex_);
    // After Close a ticket is refused and 0 is returned, a number never given out because next_
    // starts at 1.
    if (closing_) {
        if (log_) log_("Print queue closed: ticket for card " + std::to_string(input.record.cardNumber) + " not printed");
        return 0;
    }
    TicketJob job;
    job.number = next_++;
    job.input = std::move(input);
    job.date = std::move(date);
    queue_.push_back(std::move(job));
    wake_.notify_one();
    // The number just assigned: with next_ at 5 the job gets 5, next_ becomes 6 and 5 is returned.
    return next_ - 1;
}

size_t PrintQueue::Waiting() const {
    std::lock_guard lock(mutex_);
    // The ticket being printed has already left queue_, so busy_ adds it back to the count.
    return queue_.size() + (busy_ ? 1 : 0);
}

std::vector<TicketJob> PrintQueue::Failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

size_t PrintQueue::ReprintFailed() {
    std::lock_guard lock(mutex_);
    const size_t n = failed_.size();
    // Failed tickets go behind what is already queued, keeping their original numbers.
    for (TicketJob& job : failed_) queue_.push_back(std::move(job));
    failed_.clear();
    wake_.notify_one();
    return n;
}

void PrintQueue::WaitIdle() {
    std::unique_lock lock(mutex_);
    // Woken by Run after each printed ticket when the queue is empty, and once more after the
    // final Flush.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void PrintQueue::Close() {
    {
        std::lock_guard lock(mutex_);
        // A second Close after the thread has been joined does nothing, so Close followed by the
        // destructor is harmless.
        if (closing_ && !thread_.joinable()) return;
        closing_ = true;
        wake_.notify_one();
    }
    // Joined outside the lock because Run must take mutex_ to finish its last ticket and its final
    // notify.
    if (thread_.joinable()) thread_.join();
}

void PrintQueue::Run() {
    for (;;) {
        TicketJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            // Closing does not drop queued tickets: the loop exits only once the queue is empty.
            if (queue_.empty()) break;  // closing and nothing left
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        // Printed without the lock so Submit, Waiting and the rest are not held up by a slow
        // printer.
        PrintOne(job);
        std::lock_guard lock(mutex_);
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    try {
        // Flush runs once, on this thread, after the last queued ticket; its failure is only
        // logged.
        printer_->Flush();
    } catch (const std::exception& e) {
        if (log_) log_(e.what());
    }
    std::lock_guard lock(mutex_);
    idle_.notify_all();
}

void PrintQueue::PrintOne(const TicketJob& job) {
    try {
        printer_->Print(job);
        return;
    } catch (const std::exception& e) {
        if (log_)
            log_(std::string(e.what()) + " - ticket of card " + std::to_string(job.input.record.cardNumber) +
                 " kept for reprint");
    }
    std::lock_guard lock(mutex_);
    // The job is copied into failed_ because PrintOne only has a const reference.
    failed_.push_back(job);
}

}  // namespace orv
