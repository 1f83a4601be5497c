// Group commit of the data server's writes. Every connection hands its read-modify-write
// work to the one writer; whoever finds the writer free runs all work queued at that moment
// in one transaction (each piece in its own savepoint) and commits once, so twenty stations
// share one disk flush instead of queueing twenty. A caller returns only after its work is
// committed, so durability is unchanged. Thread-safe.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "orvalis/server/server_store.h"

namespace orv {

class GroupCommit {
public:
    using Work = std::function<void(ServerStore& store)>;

    // Opens the writer's own connection on the event directory's database; a batch waits up
    // to lockWaitMs for a lock held by another connection.
    GroupCommit(std::string_view eventDir, const Clock& clock, int lockWaitMs = 30000, size_t maxBatch = 64);

    // Runs work on the writer's connection inside a shared transaction and returns after the
    // commit. An exception of the work (its savepoint rolled back) or of the commit is
    // rethrown here.
    void Run(const Work& work);

private:
    struct Job {
        const Work* work = nullptr;
        std::exception_ptr error;
        bool done = false;
    };
    void RunBatch(std::vector<Job*>& batch);

    ServerStore store_;
    const size_t maxBatch_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Job*> queue_;
    bool leaderBusy_ = false;
};

}  // namespace orv
