// Reading the change log into notifications.
#include "orvalis/server/change_watcher.h"

#include <map>

#include "common/time_value.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/change_log.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

// Log entries are read at most this many at a time; a shorter batch means the log is exhausted.
constexpr int kBatch = 1000;

struct Pending {
    int number = 0;
    bool start = false, result = false;
    int64_t order = 0;  // the first entry of the row in this batch
};

}  // namespace

// For a start change of runner 12 with start 360000 the line is "Z 12;360000;-3;0". Otherwise the
// total is taken modulo kStatusUnit and kind -2 is followed by the status.
std::string ChangeNotification(int number, bool startChange, int starttime, int totaltime, int status) {
    const std::string nr = std::to_string(number);
    if (startChange) return "Z " + nr + ";" + std::to_string(starttime) + ";-3;0";
    return "Z " + nr + ";" + std::to_string(totaltime % kStatusUnit) + ";-2;" + std::to_string(status);
}

ChangeWatcher::ChangeWatcher(Database db, int race, const Clock& clock)
    : db_(std::move(db)), race_(race), clock_(clock) {
    EnsureChangeLog(db_);
    watchId_ = RegisterWatch(db_, kWatchSeconds);
    renewedMs_ = clock_.SteadyMs();
    // Starting from the last logged sequence and the current data version means the first Poll
    // reports only later commits.
    seq_ = LastChangeSeq(db_);
    version_ = DataVersion();
}

ChangeWatcher::~ChangeWatcher() {
    try {
        EndWatch(db_, watchId_);
    } catch (const std::exception&) {
        // Nobody to tell any more; the registration runs out by itself.
    }
}

int64_t ChangeWatcher::DataVersion() {
    Statement s = db_.Prepare("PRAGMA data_version");
    s.Step();
    return s.Int64(0);
}

std::vector<std::string> ChangeWatcher::Poll() {
    if (clock_.SteadyMs() - renewedMs_ >= kRenewMs) {
        // A failed renewal means the registration has lapsed, so a new one is made and its id
        // replaces the old.
        if (!RenewWatch(db_, watchId_, kWatchSeconds)) watchId_ = RegisterWatch(db_, kWatchSeconds);
        renewedMs_ = clock_.SteadyMs();
    }
    std::vector<std::string> out;
    const int64_t version = DataVersion();
    if (version == version_) return out;
    version_ = version;
    static constexpr ColumnList kCols{"number", "starttime", "totaltime", "status"};
    Statement row = db_.Prepare("SELECT " + kCols.Sql() + " FROM \"Result\" WHERE \"id\"=?1");
    while (true) {
        const std::vector<ResultChange> changes = ChangesAfter(db_, seq_, kBatch);
        if (changes.empty()) break;
        // Several changes of one row since the last look give its present state once.
        std::map<int, Pending> rows;
        for (const ResultChange& c : changes) {
            // seq_ also advances over entries of other races, so they are not read again.
            seq_ = c.seq;
            if (c.race != race_) continue;
            // try_emplace keeps the first entry's sequence for a row; later entries only add their
            // start or result flag.
            Pending& p = rows.try_emplace(c.resultId, Pending{c.number, false, false, c.seq}).first->second;
            (c.startChanged ? p.start : p.result) = true;
        }
        std::multimap<int64_t, int> inOrder;
        // Rows are written in the order of their first entry in the batch, not by result id.
        for (const auto& [id, p] : rows) inOrder.emplace(p.order, id);
        for (const auto& [order, id] : inOrder) {
            const Pending& p = rows.at(id);
            row.Reset(true);
            row.Bind(1, id);
            // The row is read now, so the line carries its present values rather than the logged
            // ones.
            if (!row.Step()) continue;  // deleted since
            const int number = row.Int(kCols["number"]);
            const int start = row.IntOr(kCols["starttime"], -1);
            const int total = row.IntOr(kCols["totaltime"], -1);
            const int status = row.IntOr(kCols["status"], 0);
            if (p.start) out.push_back(ChangeNotification(number, true, start, total, status));
            if (p.result) out.push_back(ChangeNotification(number, false, start, total, status));
        }
        if (static_cast<int>(changes.size()) < kBatch) break;
    }
    return out;
}

}  // namespace orv
