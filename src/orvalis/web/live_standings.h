// The live standings of the web service: per class and race, the ordered results (place, time,
// behind, status) kept in memory. A class is read once, on first use (or all of the live race
// at once with LoadRace); each notification then
// re-reads the one runner it names and moves him in place (O(log n)); a change it cannot apply
// there (the runner now in another class) drops the classes concerned, which are read again
// when next asked for. The result lists of /api/results and the events of the result stream
// both come from here. Places follow the shared ranking rule: equal times share a place, a
// status has none, runners of result level 9 are listed ("-") but not counted.
// Only the race the data server runs is kept: notifications come for it alone, so a list of
// another race is read anew for each request. Not thread-safe: it lives on the web service's
// thread with that thread's connection.
#pragma once
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/time_value.h"
#include "orvalis/db/database.h"
#include "orvalis/db/statement.h"
#include "orvalis/web/live_results.h"

namespace orv {

class LiveStandings {
public:
    // liveRace: the data server's race, the one whose standings are kept.
    LiveStandings(Database& db, int fracLen, int liveRace) : db_(db), fracLen_(fracLen), liveRace_(liveRace) {}

    // The class's rows of the race in list order (runners without a result yet left out).
    std::vector<LiveRow> Rows(const std::string& klass, int race);
    // {"race":…,"class":…,"results":[…]} as ResultsJson writes it; kept until the class changes.
    std::string ResultsJson(const std::string& klass, int race);
    // Applies a notification of the race and gives the stream event for it: the runner's row
    // with his place now, and his class. Throws DbError.
    std::string Apply(const LiveNotification& n, int race);
    // Reads every class of the live race in one pass, so that no notification waits for
    // its class to be read. Throws DbError.
    void LoadRace();
    // Forgets everything (runners edited at the check-in desk, names or classes changed).
    void Clear() { boards_.clear(); where_.clear(); }
    // Classes held now (for tests and figures).
    size_t LoadedClasses() const { return boards_.size(); }

private:
    struct Entry {
        int id = 0, number = 0, level = 0;
        TimeValue time = kNoResult;  // the list's time: totaltime, no result for -1
        std::string name, club;
    };
    using Key = std::tuple<TimeValue, int, int>;  // list order: time, number, id
    // The ranked times of the counted runners (time, id), with the count of those before a key.
    using RankTree = __gnu_pbds::tree<std::pair<TimeValue, int>, __gnu_pbds::null_type, std::less<>,
                                      __gnu_pbds::rb_tree_tag, __gnu_pbds::tree_order_statistics_node_update>;
    struct Board {
        std::map<int, Entry> entries;  // by runner id
        std::set<Key> order;
        RankTree ranked;
        std::string json;  // empty until asked for
    };
    using BoardKey = std::pair<std::string, int>;  // class, race

    Board* Find(const std::string& klass, int race);
    void Forget(const std::string& klass, int race);
    Board& Load(const std::string& klass, int race);
    // The entry of a row of the runner query (kRunnerRows).
    static Entry EntryOf(const Statement& s);
    void Insert(Board& b, const std::string& klass, int race, Entry e);
    void Erase(Board& b, int id);
    int PlaceOf(const Board& b, const Entry& e) const;
    LiveRow RowOf(const Board& b, const std::string& klass, const Entry& e, TimeValue leader) const;
    static TimeValue Leader(const Board& b);

    Database& db_;
    std::optional<Statement> runnerQuery_;  // Apply's, prepared once
    int fracLen_;
    int liveRace_;
    std::map<BoardKey, Board> boards_;
    std::map<std::pair<int, int>, std::string> where_;  // (race, runner id) -> class of a held board
};

}  // namespace orv
