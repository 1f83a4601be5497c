// The change log watch thread.
#include "orvalis/server/qt/change_feed.h"

#include <optional>

#include "orvalis/db/change_log.h"
#include "orvalis/db/event_database.h"
#include "orvalis/server/change_watcher.h"
#include "orvalis/server/qt/session_context.h"

namespace orv {

// thread_ is the last member, so ctx_, the mutex and stop_ are all built before Run starts on the
// new thread.
ChangeFeed::ChangeFeed(std::shared_ptr<SessionContext> ctx) : ctx_(std::move(ctx)) {
    thread_ = std::thread([this] { Run(); });
}

ChangeFeed::~ChangeFeed() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so Run cannot miss it between checking stop_ and starting to wait;
        // join then waits for the round in progress to finish.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ChangeFeed::Run() {
    // Stays empty while connecting fails, so each round tries again; old log entries are pruned
    // only after a new connection.
    std::optional<ChangeWatcher> watcher;
    std::string lastError;
    auto report = [&](const std::exception& e) {
        // The same failure again and again (a file held by another program) is logged once.
        if (lastError == e.what()) return;
        lastError = e.what();
        ctx_->log.LogLine("Change watch: " + lastError);
    };
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // Released during database work so the destructor can set stop_ without waiting for a
        // poll.
        lock.unlock();
        try {
            if (!watcher) {
                watcher.emplace(ConnectResultsDatabase(ctx_->eventDir), ctx_->race, ctx_->clock);
                PruneChanges(watcher->Db(), kKeepSeconds);
            }
            for (const std::string& line : watcher->Poll()) {
                if (!ctx_->gate.Admit(line, NotificationRoad::ChangeLog)) continue;
                ctx_->hub.Announce(line);
                if (ctx_->push) ctx_->hub.Publish(line);
            }
            // A round without error forgets the last failure, so that failure is logged again if
            // it comes back.
            lastError.clear();
        } catch (const std::exception& e) {
            report(e);
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return stop_; });
    }
}

}  // namespace orv
