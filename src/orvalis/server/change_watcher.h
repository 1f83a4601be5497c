// Turns the change log of the event database into the data server's notifications: a cheap
// look at the file's data version tells whether anyone committed since the last look; only
// then are the new log entries read and each changed result row of the server's race becomes
// the "Z" line a manual entry makes (kind -3 with the start after a start change, else kind
// -2 with the total's time part and the status).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "orvalis/db/database.h"

namespace orv {

class ChangeWatcher {
public:
    // db: a connection of its own on the event database (the log is created when missing).
    // Starts after the entries already logged.
    ChangeWatcher(Database db, int race);

    // The notifications of the changes committed since the last call, oldest first; one per
    // changed row (two when both its start and its result changed). Throws DbError.
    std::vector<std::string> Poll();

    Database& Db() { return db_; }

private:
    int64_t DataVersion();

    Database db_;
    int race_;
    int64_t seq_ = 0;
    int64_t version_ = -1;
};

// The "Z" line of a changed result row as a manual entry sends it.
std::string ChangeNotification(int number, bool startChange, int starttime, int totaltime, int status);

}  // namespace orv
