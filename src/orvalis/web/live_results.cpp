// Live result lists and stream events.
#include "orvalis/web/live_results.h"

#include "common/json_quote.h"
#include "common/lenient_int.h"
#include "common/place_text.h"
#include "common/time_format.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"
#include "orvalis/results/gather_results.h"
#include "orvalis/results/placing_pass.h"
#include "orvalis/results/sort_results.h"
#include "orvalis/web/class_result_source.h"
#include "orvalis/web/live_standings.h"

namespace orv {

// Accepts only "Z " followed by at least one character, splits the rest on ';' and needs exactly
// four fields, each read with LenientInt: "Z 12;3600;-2;0" gives number 12, time 3600, kind -2,
// status 0, while "Z 1;2;3" or a trailing ';' (a fifth, empty field) gives nullopt.
std::optional<LiveNotification> ParseNotification(std::string_view line) {
    if (line.size() < 3 || line.substr(0, 2) != "Z ") return std::nullopt;
    std::vector<std::string_view> f;
    std::string_view rest = line.substr(2);
    while (true) {
        const size_t semi = rest.find(';');
        // With no ';' left, substr(0, npos) takes the rest, so the last field is pushed before the
        // loop ends.
        f.push_back(rest.substr(0, semi));
        if (semi == std::string_view::npos) break;
        rest = rest.substr(semi + 1);
    }
    if (f.size() != 4) return std::nullopt;
    return LiveNotification{LenientInt(f[0]), LenientInt(f[1]), LenientInt(f[2]), LenientInt(f[3])};
}

std::vector<LiveRow> ClassResults(ResultSource& source, const std::string& klass, int race, int fracLen) {
    ResultList list;
    GatherResults(list, source, klass, ListMode::Results, race, -1, 0);
    SortResults(list, GroupBy::Class);
    std::vector<LiveRow> out;
    // StartRange needs a front record, so an empty class returns here.
    if (list.records.empty()) return out;
    PlacingPass pass(GroupBy::Class);
    pass.StartRange(list.records.front());
    bool first = true;
    for (const tResult& rec : list.records) {
        // Next is taken before the no-result check, so the pass sees every record of the sorted
        // list in order, the skipped ones too.
        const Placing p = pass.Next(rec);
        const int time = rec.times[0].time;
        if (time >= kNoResult) continue;  // no result yet
        const RunnerInfo* r = list.runners.at(rec.id);
        LiveRow row;
        row.id = rec.id;
        row.number = r->number;
        row.place = PlaceToStr(p.place, rec.resultlevel == 9 ? kStatusNoResult : 0, 1);
        row.name = r->firstname + " " + r->lastname;
        row.club = r->club;
        row.klass = klass;
        row.result = ResultToStr(time, fracLen);
        row.time = time;
        // first turns false only after a row is kept, so the first listed runner never gets a
        // behind text, even if earlier records were skipped.
        if (time <= kMaxPlainTime && !first && p.behind >= 0) row.behind = "+" + ResultToStr(p.behind, 20 + fracLen);
        first = false;
        out.push_back(std::move(row));
    }
    return out;
}

std::string ClassesJson(Database& db) {
    static constexpr ColumnList kCols{"c.shortname",
                                      "(SELECT count(*) FROM \"Runner\" v WHERE v.\"class\"=c.\"shortname\") AS runners"};
    // The runner count is a correlated subquery per class, so classes without runners still appear
    // with 0.
    Statement s = db.Prepare("SELECT " + kCols.Sql() + " FROM \"Class\" c ORDER BY c.\"id\"");
    std::string out = "[";
    bool first = true;
    while (s.Step()) {
        if (!first) out += ",";
        first = false;
        out += "{\"name\":" + JsonQuote(s.Text(kCols["shortname"])) + ",\"runners\":" + std::to_string(s.Int(kCols["runners"])) + "}";
    }
    return out + "]";
}

std::string LiveRowJson(const LiveRow& r) {
    return "{\"place\":" + JsonQuote(r.place) + ",\"id\":" + std::to_string(r.id) + ",\"nr\":" +
           std::to_string(r.number) + ",\"name\":" + JsonQuote(r.name) + ",\"club\":" + JsonQuote(r.club) +
           ",\"result\":" + JsonQuote(r.result) + ",\"time\":" + std::to_string(r.time) +
           ",\"behind\":" + JsonQuote(r.behind) + "}";
}

std::string ResultsJson(int race, const std::string& klass, const std::vector<LiveRow>& rows) {
    std::string out = "{\"race\":" + std::to_string(race) + ",\"class\":" + JsonQuote(klass) + ",\"results\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += ",";
        out += LiveRowJson(rows[i]);
    }
    return out + "]}";
}

// A fresh LiveStandings is built per call, so nothing is kept between events and Apply reads the
// runner from the database each time.
std::string StreamEventJson(Database& db, const LiveNotification& n, int race, int fracLen) {
    LiveStandings standings(db, fracLen, race);
    return standings.Apply(n, race);
}

// Each line of data gets its own "data:" line and a blank line ends the message: id 5, event
// "result", data "a\nb" gives "id: 5\nevent: result\ndata: a\ndata: b\n\n"; empty data or a
// trailing newline yields an empty "data: " line.
std::string SseMessage(uint64_t id, std::string_view event, std::string_view data) {
    std::string out = "id: " + std::to_string(id) + "\nevent: " + std::string(event) + "\n";
    size_t start = 0;
    while (true) {
        const size_t nl = data.find('\n', start);
        out += "data: ";
        // When no newline remains, the count npos takes the rest of data.
        out += data.substr(start, nl == std::string_view::npos ? nl : nl - start);
        out += "\n";
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out + "\n";
}

}  // namespace orv
