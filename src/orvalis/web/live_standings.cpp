// Live standings updated in place.
#include "orvalis/web/live_standings.h"

#include <climits>

#include "common/json_quote.h"
#include "common/place_text.h"
#include "common/shared_place.h"
#include "common/time_format.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"

namespace orv {
namespace {

TimeValue ListTime(int totaltime) { return totaltime < 0 ? kNoResult : totaltime; }

// The runners with their result rows of a race. CROSS JOIN keeps the runners first: each then
// finds its rows by the runner index, where going through all the race's rows first and looking
// up each one's runner costs ten times as much for a class.
constexpr ColumnList kRunnerRows{"v.id", "v.number", "v.firstname", "v.lastname", "v.club", "v.resultlevel",
                                 "r.totaltime", "v.class"};

std::string RunnerRowsSql() {
    return "SELECT " + kRunnerRows.Sql() +
           " FROM \"Runner\" v CROSS JOIN \"Result\" r ON r.\"runner_id\"=v.\"id\" AND r.\"eday\"=?2 ";
}

}  // namespace

void LiveStandings::Forget(const std::string& klass, int race) {
    boards_.erase({klass, race});
    std::erase_if(where_, [&](const auto& w) { return w.first.first == race && w.second == klass; });
}

LiveStandings::Board* LiveStandings::Find(const std::string& klass, int race) {
    auto it = boards_.find({klass, race});
    return it == boards_.end() ? nullptr : &it->second;
}

void LiveStandings::Insert(Board& b, const std::string& klass, int race, Entry e) {
    b.order.emplace(e.time, e.number, e.id);
    if (e.level != 9 && IsRankedTime(e.time)) b.ranked.insert({e.time, e.id});
    where_[{race, e.id}] = klass;
    b.entries[e.id] = std::move(e);
    b.json.clear();
}

void LiveStandings::Erase(Board& b, int id) {
    auto it = b.entries.find(id);
    if (it == b.entries.end()) return;
    const Entry& e = it->second;
    b.order.erase({e.time, e.number, e.id});
    b.ranked.erase({e.time, e.id});
    b.entries.erase(it);
    b.json.clear();
}

LiveStandings::Entry LiveStandings::EntryOf(const Statement& s) {
    return Entry{s.Int(kRunnerRows["id"]),
                 s.IntOr(kRunnerRows["number"], 0),
                 s.IntOr(kRunnerRows["resultlevel"], 0),
                 ListTime(s.IntOr(kRunnerRows["totaltime"], -1)),
                 s.Text(kRunnerRows["firstname"]) + " " + s.Text(kRunnerRows["lastname"]),
                 s.Text(kRunnerRows["club"])};
}

void LiveStandings::LoadRace() {
    Clear();
    Statement s = db_.Prepare(RunnerRowsSql() + "ORDER BY v.\"id\", r.\"id\"");
    s.Bind(2, liveRace_);
    while (s.Step()) {
        const std::string klass = s.Text(kRunnerRows["class"]);
        Board& b = boards_[{klass, liveRace_}];
        if (!b.entries.count(s.Int(kRunnerRows["id"]))) Insert(b, klass, liveRace_, EntryOf(s));
    }
}

LiveStandings::Board& LiveStandings::Load(const std::string& klass, int race) {
    Board& b = boards_[{klass, race}];
    // A runner's first result row of the race counts, as in the result lists.
    Statement s = db_.Prepare(RunnerRowsSql() + "WHERE v.\"class\"=?1 ORDER BY v.\"id\", r.\"id\"");
    s.Bind(1, klass).Bind(2, race);
    while (s.Step())
        if (!b.entries.count(s.Int(kRunnerRows["id"]))) Insert(b, klass, race, EntryOf(s));
    return b;
}

int LiveStandings::PlaceOf(const Board& b, const Entry& e) const {
    // The counted runners strictly faster: the shared rule's "1 + faster".
    const auto faster = static_cast<int>(b.ranked.order_of_key({e.time, INT_MIN}));
    return PlaceFromFaster(e.time, faster);
}

TimeValue LiveStandings::Leader(const Board& b) {
    return b.order.empty() ? kNoTime : std::get<0>(*b.order.begin());
}

LiveRow LiveStandings::RowOf(const Board& b, const std::string& klass, const Entry& e, TimeValue leader) const {
    LiveRow row;
    row.id = e.id;
    row.number = e.number;
    row.name = e.name;
    row.club = e.club;
    row.klass = klass;
    row.time = e.time;
    row.result = ResultToStr(e.time, fracLen_);
    const int place = PlaceOf(b, e);
    if (e.level == 9)
        row.place = IsRankedTime(e.time) ? "-" : "";  // listed, not counted
    else if (place > 0)
        row.place = PlaceToStr(place, 0, 1);
    const bool isLeader = !b.order.empty() && std::get<2>(*b.order.begin()) == e.id;
    if (!isLeader && IsRankedTime(e.time) && IsRankedTime(leader)) row.behind = "+" + ResultToStr(e.time - leader, 20 + fracLen_);
    return row;
}

std::vector<LiveRow> LiveStandings::Rows(const std::string& klass, int race) {
    std::vector<LiveRow> out;
    Board* found = Find(klass, race);
    Board& b = found ? *found : Load(klass, race);
    const TimeValue leader = Leader(b);
    for (const Key& k : b.order) {
        if (std::get<0>(k) >= kNoResult) break;  // no result yet, and all after it
        out.push_back(RowOf(b, klass, b.entries.at(std::get<2>(k)), leader));
    }
    // No such class, or not the live race: nothing kept for it.
    if (b.entries.empty() || race != liveRace_) Forget(klass, race);
    return out;
}

std::string LiveStandings::ResultsJson(const std::string& klass, int race) {
    Board* found = Find(klass, race);
    if (found && !found->json.empty()) return found->json;
    std::string json = orv::ResultsJson(race, klass, Rows(klass, race));
    // A class without runners is not held; its answer is made anew each time.
    if (Board* b = Find(klass, race)) b->json = json;
    return json;
}

std::string LiveStandings::Apply(const LiveNotification& n, int race) {
    std::string out = "{\"nr\":" + std::to_string(n.number) + ",\"kind\":" + std::to_string(n.kind) +
                      ",\"time\":" + std::to_string(n.time) + ",\"race\":" + std::to_string(race);
    static constexpr ColumnList kCols{
        "v.id", "v.class", "v.firstname", "v.lastname", "v.club", "v.resultlevel",
        "(SELECT r.\"totaltime\" FROM \"Result\" r WHERE r.\"runner_id\"=v.\"id\" AND r.\"eday\"=?2 ORDER BY r.\"id\" "
        "LIMIT 1) AS totaltime",
        "EXISTS (SELECT 1 FROM \"Result\" r WHERE r.\"runner_id\"=v.\"id\" AND r.\"eday\"=?2) AS has_row"};
    if (!runnerQuery_) {
        runnerQuery_ =
            db_.Prepare("SELECT " + kCols.Sql() + " FROM \"Runner\" v WHERE v.\"number\"=?1 ORDER BY v.\"id\" LIMIT 1");
    }
    Statement& s = *runnerQuery_;
    s.Reset(true);
    s.Bind(1, n.number).Bind(2, race);
    if (!s.Step()) return out + "}";
    const int id = s.Int(kCols["id"]);
    const std::string klass = s.Text(kCols["class"]);
    Entry e{id,
            n.number,
            s.IntOr(kCols["resultlevel"], 0),
            ListTime(s.IntOr(kCols["totaltime"], -1)),
            s.Text(kCols["firstname"]) + " " + s.Text(kCols["lastname"]),
            s.Text(kCols["club"])};
    const bool hasRow = s.Int(kCols["has_row"]) != 0;
    // Ends the read now: an unfinished statement would hold its snapshot of the database.
    s.Reset();

    // A runner who moved to another class: the class he left is read again when asked for.
    const auto was = where_.find({race, id});
    if (was != where_.end() && was->second != klass) Forget(std::string(was->second), race);
    Board* b = Find(klass, race);
    if (b) {
        Erase(*b, id);
        if (hasRow) Insert(*b, klass, race, e);
    } else {
        b = &Load(klass, race);
    }
    auto entry = b->entries.find(id);
    if (entry != b->entries.end() && entry->second.time < kNoResult)
        out += ",\"runner\":" + LiveRowJson(RowOf(*b, klass, entry->second, Leader(*b)));
    if (b->entries.empty() || race != liveRace_) Forget(klass, race);
    return out + ",\"class\":" + JsonQuote(klass) + "}";
}

}  // namespace orv
