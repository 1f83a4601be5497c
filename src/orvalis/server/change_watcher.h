// Turns the change log of the event database into the data server's notifications: a cheap
// look at the file's data version tells whether anyone committed since the last look; only
// then are the new log entries read and each changed result row of the server's race becomes
// the "Z" line a manual entry makes (kind -3 with the start after a start change, else kind
// -2 with the total's time part and the status). While it lives it is registered in the
// database as a watcher (renewed every 30 s, good for two minutes), which is what makes the
// triggers log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/clock.h"
#include "orvalis/db/database.h"

namespace orv {

class ChangeWatcher {
public:
    // db: a connection of its own on the event database (the log is created when missing).
    // Registers itself and starts after the entries already logged. Throws DbError.
    ChangeWatcher(Database db, int race, const Clock& clock);
    // Ends the registration; should that fail, it runs out by itself within two minutes.
    ~ChangeWatcher();
    ChangeWatcher(const ChangeWatcher&) = delete;
    ChangeWatcher& operator=(const ChangeWatcher&) = delete;

    static constexpr int64_t kWatchSeconds = 120;
    static constexpr int64_t kRenewMs = 30000;

    // The notifications of the changes committed since the last call, oldest first; one per
    // changed row (two when both its start and its result changed). Throws DbError.
    std::vector<std::string> Poll();

    Database& Db() { return db_; }

private:
    int64_t DataVersion();

    Database db_;
    int race_;
    const Clock& clock_;
    int64_t watchId_ = 0;
    int64_t renewedMs_ = 0;
    int64_t seq_ = 0;
    int64_t version_ = -1;
};

// The "Z" line of a changed result row as a manual entry sends it.
std::string ChangeNotification(int number, bool startChange, int starttime, int totaltime, int status);

}  // namespace orv
