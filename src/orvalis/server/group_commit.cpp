// Leader-based group commit: the first caller that finds no batch running becomes the leader,
// takes the queue, runs it and wakes everybody whose work is done.
#include "orvalis/server/group_commit.h"

#include "orvalis/db/journal_table.h"
#include "orvalis/db/transaction.h"

namespace orv {

GroupCommit::GroupCommit(std::string_view eventDir, const Clock& clock, int lockWaitMs, size_t maxBatch)
    : store_(eventDir, clock, lockWaitMs), maxBatch_(maxBatch == 0 ? 1 : maxBatch) {
    // Event files written before the readout journal existed get its table now.
    EnsureReadoutJournal(store_.Db());
}

void GroupCommit::Run(const Work& work) {
    Job job;
    job.work = &work;
    std::unique_lock lock(mutex_);
    queue_.push_back(&job);
    while (!job.done) {
        if (!leaderBusy_) {
            leaderBusy_ = true;
            const size_t n = std::min(queue_.size(), maxBatch_);
            std::vector<Job*> batch(queue_.begin(), queue_.begin() + static_cast<long>(n));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
            lock.unlock();
            RunBatch(batch);
            lock.lock();
            for (Job* j : batch) j->done = true;
            leaderBusy_ = false;
            cv_.notify_all();
        } else {
            cv_.wait(lock);
        }
    }
    if (job.error) std::rethrow_exception(job.error);
}

void GroupCommit::RunBatch(std::vector<Job*>& batch) {
    if (batch.size() == 1) {  // alone: its own transaction, no savepoint needed
        try {
            Transaction tx(store_.Db());
            (*batch[0]->work)(store_);
            tx.Commit();
        } catch (...) {
            batch[0]->error = std::current_exception();
        }
        return;
    }
    try {
        Transaction tx(store_.Db());
        for (Job* j : batch) {
            try {
                Transaction savepoint(store_.Db());
                (*j->work)(store_);
                savepoint.Commit();
            } catch (...) {
                j->error = std::current_exception();
            }
        }
        tx.Commit();
    } catch (...) {
        // The transaction could not begin or commit: nothing of the batch is stored.
        for (Job* j : batch)
            if (!j->error) j->error = std::current_exception();
    }
}

}  // namespace orv
