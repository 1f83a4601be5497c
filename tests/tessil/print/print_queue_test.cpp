// The print queue: tickets are handed over without waiting for a slow printer, printed in order on the
// queue's thread, and a failing printer leaves its tickets for a reprint with a log line.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "tessil/print/print_queue.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

// A printer that holds each ticket until the test lets it go, and fails the cards it is told to.
class GatePrinter final : public TicketPrinter {
public:
    struct Shared {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        std::vector<int> printed;
        std::vector<int> failCards;
        int flushes = 0;
    };
    explicit GatePrinter(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    void Print(const TicketJob& job) override {
        std::unique_lock lock(s_->m);
        s_->cv.wait(lock, [this] { return s_->open; });
        const int card = job.input.record.cardNumber;
        if (std::find(s_->failCards.begin(), s_->failCards.end(), card) != s_->failCards.end())
            throw PrintError("Printer ERROR gate\r #5 paper out");
        s_->printed.push_back(card);
    }
    void Flush() override {
        std::lock_guard lock(s_->m);
        ++s_->flushes;
    }
    std::string Name() const override { return "gate"; }

private:
    std::shared_ptr<Shared> s_;
};

TicketInput Card(int n) {
    TicketInput in;
    in.record.cardNumber = n;
    return in;
}

void Open(GatePrinter::Shared& s) {
    std::lock_guard lock(s.m);
    s.open = true;
    s.cv.notify_all();
}

TEST(PrintQueue, SubmitNeverWaitsForThePrinter) {
    auto shared = std::make_shared<GatePrinter::Shared>();
    PrintQueue queue(std::make_unique<GatePrinter>(shared), {});
    const auto t0 = std::chrono::steady_clock::now();
    for (int card = 1; card <= 10; ++card) EXPECT_EQ(queue.Submit(Card(card), "d"), card);
    // The printer holds the first ticket; every ticket was still taken at once.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
    EXPECT_EQ(queue.Waiting(), 10u);
    Open(*shared);
    queue.WaitIdle();
    EXPECT_EQ(shared->printed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(queue.Waiting(), 0u);
    queue.Close();
    EXPECT_EQ(shared->flushes, 1);
}

TEST(PrintQueue, FailedTicketsAreLoggedKeptAndReprinted) {
    auto shared = std::make_shared<GatePrinter::Shared>();
    shared->open = true;
    shared->failCards = {2};
    std::mutex logMutex;
    std::vector<std::string> log;
    PrintQueue queue(std::make_unique<GatePrinter>(shared), [&](const std::string& line) {
        std::lock_guard lock(logMutex);
        log.push_back(line);
    });
    for (int card = 1; card <= 3; ++card) queue.Submit(Card(card), "d");
    queue.WaitIdle();
    EXPECT_EQ(shared->printed, (std::vector<int>{1, 3}));
    ASSERT_EQ(queue.Failed().size(), 1u);
    EXPECT_EQ(queue.Failed()[0].input.record.cardNumber, 2);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Printer ERROR gate\r #5 paper out - ticket of card 2 kept for reprint");

    {
        std::lock_guard lock(shared->m);
        shared->failCards.clear();
    }
    EXPECT_EQ(queue.ReprintFailed(), 1u);
    queue.WaitIdle();
    EXPECT_EQ(shared->printed, (std::vector<int>{1, 3, 2}));
    EXPECT_TRUE(queue.Failed().empty());
}

TEST(PrintQueue, ClosePrintsWhatWaits) {
    auto shared = std::make_shared<GatePrinter::Shared>();
    shared->open = true;
    {
        PrintQueue queue(std::make_unique<GatePrinter>(shared), {});
        for (int card = 1; card <= 4; ++card) queue.Submit(Card(card), "d");
    }
    EXPECT_EQ(shared->printed.size(), 4u);
    EXPECT_EQ(shared->flushes, 1);
}

}  // namespace
}  // namespace orv
