// Raw tickets through a real CUPS scheduler (a private one started by the test): the job arrives on the raw
// queue byte for byte under its name; a missing queue or a scheduler that went away gives "Printer ERROR"
// and the print queue goes on.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include "private_cups.h"
#include "tessil/print/cups_raw_printer.h"
#include "tessil/print/print_queue.h"
#include "tessil/print/raw_ticket.h"

namespace orv {
namespace {

// Each test gets its own CUPS scheduler and is skipped, with the reason, when that scheduler
// cannot be started.
class CupsRawTest : public testing::Test {
protected:
    void SetUp() override {
        if (!cups_.Start()) GTEST_SKIP() << "no private CUPS scheduler: " << cups_.Why();
    }
    test::PrivateCups cups_;
};

// The convert table maps '#' to '=', which is why the rental banner is later looked for as
// "=========".
RawLayout Receipt() {
    RawLayout l;
    l.initialize = {27, 64};
    l.splitsFont = {27, 33, 1};
    l.linesBeforeEnd = 3;
    l.endCut = {29, 86, 66, 0};
    l.convert[static_cast<uint8_t>('#')] = '=';
    return l;
}

TEST_F(CupsRawTest, TicketArrivesByteForByteAsARawJob) {
    TicketInput in = SampleTicket();
    in.record.rentalCard = true;
    // The rental flag puts the RENT banner on the ticket; its '#' signs come out as '=' through
    // Receipt's convert table.
    const ByteSequence bytes = RawTicketBytes(in, Receipt(), "13.12.2026");
    const int job = SendRawJob(cups_.Server(), "rawq", kRawJobName, bytes);
    EXPECT_GT(job, 0);
    // The scheduler must hand the raw queue exactly the bytes that were sent.
    const std::string got = cups_.Received(bytes.size());
    EXPECT_EQ(got, std::string(bytes.begin(), bytes.end()));
    EXPECT_NE(got.find("========= RENT"), std::string::npos);

    // Asks the private scheduler for the jobs on rawq over an unencrypted connection with a 5000
    // ms timeout; the job must carry the title "SPORTident Result" and the raw format.
    http_t* http = httpConnect2(cups_.Server().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    ASSERT_NE(http, nullptr);
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http, &jobs, "rawq", 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(jobs[0].title, "SPORTident Result");
    EXPECT_STREQ(jobs[0].format, CUPS_FORMAT_RAW);
    cupsFreeJobs(n, jobs);
    httpClose(http);
}

TEST_F(CupsRawTest, UnknownQueueIsAPrinterError) {
    try {
        SendRawJob(cups_.Server(), "nosuch", kRawJobName, {'x'});
        FAIL() << "no error";
    } catch (const PrintError& e) {
        // rfind at position 0 checks that the message starts with the queue name followed by "\r
        // #".
        EXPECT_EQ(std::string(e.what()).rfind("Printer ERROR nosuch\r #", 0), 0u) << e.what();
    }
}

// The log callback runs on the queue's thread, so the vector is guarded by a mutex.
TEST_F(CupsRawTest, SchedulerGoneMidRunLogsAndTheQueueGoesOn) {
    std::mutex m;
    std::vector<std::string> log;
    PrintQueue queue(std::make_unique<CupsRawPrinter>("rawq", Receipt(), cups_.Server()), [&](const std::string& s) {
        std::lock_guard lock(m);
        log.push_back(s);
    });
    TicketInput first = SampleTicket();
    queue.Submit(first, "d");
    queue.WaitIdle();
    EXPECT_FALSE(cups_.Received(10).empty());
    // The first ticket has already reached the scheduler; both tickets sent after Stop fail, are
    // kept in Failed and produce one log line each.
    cups_.Stop();
    TicketInput second = SampleTicket();
    second.record.cardNumber = 77;
    queue.Submit(second, "d");
    queue.Submit(second, "d");
    queue.WaitIdle();
    EXPECT_EQ(queue.Failed().size(), 2u);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("Printer ERROR rawq", 0), 0u) << log[0];
    // The log line names the card number of the failed ticket.
    EXPECT_NE(log[0].find("card 77 kept for reprint"), std::string::npos);
}

}  // namespace
}  // namespace orv
