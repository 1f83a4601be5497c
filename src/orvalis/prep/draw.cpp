// The draw methods, the club separation, moving runners, and saving a drawn class.
#include "orvalis/prep/draw.h"

#include <algorithm>
#include <chrono>

#include "common/lenient_int.h"
#include "common/result_arith.h"
#include "common/text_case.h"
#include "common/time_format.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/start_days.h"

namespace orv {

namespace {

using Range = std::pair<size_t, size_t>;  // [first, last)

// Exchanges two runners; start time and course stay with the positions.
void ExchangeRunners(TDrawEntry& a, TDrawEntry& b) {
    // The whole entries are swapped first, and then start and course are swapped back, so each
    // runner moves while the slot's start time and course stay where they were.
    std::swap(a, b);
    std::swap(a.start, b.start);
    std::swap(a.course, b.course);
}

// Runners of one club next to each other are pulled apart by passes of a forward and a
// backward sweep; fewer passes for larger ranges.
void SeparateClubs(std::vector<TDrawEntry>& e, Range r) {
    // The pass count shrinks with the range size: 2 runners get 3 passes, 3–4 runners get 2, and
    // larger ranges get 1.
    const size_t n = r.second - r.first;
    if (n < 2) return;
    const int maxPasses = n == 2 ? 3 : n <= 4 ? 2 : 1;
    for (int pass = 0; pass < maxPasses; ++pass) {
        for (size_t i = r.first; i + 1 < r.second; ++i) {
            // When two neighbours share a non-empty club, the first of them is exchanged with the
            // nearest later runner of another club, searching from i+2.
            if (e[i].club.empty() || e[i].club != e[i + 1].club) continue;
            for (size_t j = i + 2; j < r.second; ++j)
                if (e[j].club != e[i].club) {
                    ExchangeRunners(e[i], e[j]);
                    break;
                }
        }
        // This flag is set when the backward sweep finds the same club at the very start of the
        // range. No earlier runner exists there to exchange with, so another pass is tried;
        // otherwise the loop stops early.
        bool firstPairNeeded = false;
        for (size_t i = r.second - 1; i-- > r.first;) {
            if (e[i].club.empty() || e[i].club != e[i + 1].club) continue;
            if (i == r.first) firstPairNeeded = true;
            // The backward sweep exchanges e[i] with the nearest earlier runner of a different
            // club.
            for (size_t k = i; k-- > r.first;)
                if (e[k].club != e[i].club) {
                    ExchangeRunners(e[i], e[k]);
                    break;
                }
        }
        if (!firstPairNeeded) break;
    }
}

// The range of one group (the first run of it after the group sort), or of every starter.
Range GroupRange(const std::vector<TDrawEntry>& e, std::optional<int> group) {
    // Without a group, the range runs from 0 up to the first entry in kNoStartGroup. Runners who
    // do not start that day (see EntryOf) carry that group.
    if (!group) {
        size_t last = 0;
        while (last < e.size() && e[last].group != kNoStartGroup) ++last;
        return {0, last};
    }
    // If the group is absent, first and last both end at e.size(), which gives an empty range.
    size_t first = 0;
    while (first < e.size() && e[first].group != *group) ++first;
    size_t last = first;
    while (last < e.size() && e[last].group == *group) ++last;
    return {first, last};
}

// `slot` is shared by the caller across groups, so each later group continues the sequence. For
// example, with firstStart 0, interval 2 and two runners already placed, the next runner gets 0 +
// 2·2·100 = 400. A mass start gives everyone firstStart.
void DrawGroup(std::vector<TDrawEntry>& e, Range r, const DrawOptions& o, int& slot) {
    std::stable_sort(e.begin() + static_cast<std::ptrdiff_t>(r.first), e.begin() + static_cast<std::ptrdiff_t>(r.second),
                     [](const TDrawEntry& a, const TDrawEntry& b) { return a.key < b.key; });
    for (size_t i = r.first; i < r.second; ++i) {
        e[i].start = o.method == DrawMethod::MassStart ? o.firstStart : o.firstStart + slot * o.interval * 100;
        ++slot;
    }
    if (o.clubApart) SeparateClubs(e, r);
}

void SortByStart(std::vector<TDrawEntry>& e) {
    std::stable_sort(e.begin(), e.end(), [](const TDrawEntry& a, const TDrawEntry& b) { return a.start < b.start; });
}

bool DrawRandomOrder(std::vector<TDrawEntry>& e, const DrawOptions& o, DrawRandom& random) {
    for (TDrawEntry& x : e) {
        x.key = random.Next();
        // Every starter is marked -1 as not yet placed. Entries already at kDidNotStart keep that
        // value.
        if (x.start != kDidNotStart) x.start = -1;
    }
    // The sort is stable, so entries of one group stay in a single run for GroupRange.
    std::stable_sort(e.begin(), e.end(), [](const TDrawEntry& a, const TDrawEntry& b) { return a.group < b.group; });
    int slot = 0;
    if (o.groupOrder.empty()) {
        DrawGroup(e, GroupRange(e, std::nullopt), o, slot);
    } else {
        for (char c : o.groupOrder) {
            // Any character of groupOrder that is not a digit counts as group 0.
            const int g = c >= '0' && c <= '9' ? c - '0' : 0;
            DrawGroup(e, GroupRange(e, g), o, slot);
        }
    }
    SortByStart(e);
    // A starter still at -1 belongs to a group that groupOrder never named, so the draw reports
    // failure.
    return std::none_of(e.begin(), e.end(), [](const TDrawEntry& x) { return x.start == -1; });
}

std::string Identifier(const TDrawEntry& x, OrderBy by) {
    switch (by) {
        case OrderBy::Id: return std::to_string(x.runnerId);
        case OrderBy::CodeNr: return std::to_string(x.codeNr);
        case OrderBy::CodeStr: return x.codeStr;
    }
    return {};
}

void DrawFromOrderFile(std::vector<TDrawEntry>& e, const DrawOptions& o) {
    const OrderFile& file = *o.orderFile;
    for (TDrawEntry& x : e) {
        auto it = file.keys.find(Identifier(x, o.orderBy));
        // A runner not found in the file gets key 0 with NoResultPlace::Early, or 900000000
        // otherwise. This puts them at the front or the back of an ascending sort.
        x.key = it != file.keys.end() ? it->second : (o.noResult == NoResultPlace::Early ? 0 : 900000000);
    }
    const bool descending = o.order == OrderKind::Dec;
    std::stable_sort(e.begin(), e.end(), [descending](const TDrawEntry& a, const TDrawEntry& b) {
        return descending ? a.key > b.key : a.key < b.key;
    });
    // The pursuit is counted from the first runner who starts.
    auto leader = std::find_if(e.begin(), e.end(), [](const TDrawEntry& x) { return x.start != kDidNotStart; });
    const int64_t first = leader == e.end() ? 0 : leader->key;
    int64_t base = 0;
    // For ChaseM and ChaseMM, the leader's key modulo 60000 or 360000 is added to every pursuit
    // start.
    if (o.order == OrderKind::ChaseM) base = first % 60000;
    if (o.order == OrderKind::ChaseMM) base = first % 360000;
    const bool pursuit = o.order == OrderKind::Chase0 || o.order == OrderKind::ChaseM || o.order == OrderKind::ChaseMM;
    // With limitMinutes 30, the limit is 180000 on the keys' scale.
    const int64_t limit = static_cast<int64_t>(o.limitMinutes) * 6000;
    int64_t slot = 0;
    for (TDrawEntry& x : e) {
        if (x.start == kDidNotStart) continue;
        int64_t start = 0;
        if (!pursuit) {
            start = o.firstStart + slot * o.interval * 100;
            ++slot;
        } else {
            // Example: the leader's key is 150000 and this runner's key is 162000, so d = 12000.
            // That is below the limit, so the start is 12000 + firstStart + base. Runners at or
            // past the limit instead get limit + firstStart + base plus their own interval slots.
            const int64_t d = x.key - first;
            if (d < limit) {
                start = d + o.firstStart + base;
            } else {
                start = limit + o.firstStart + base + slot * o.interval * 100;
                ++slot;
            }
        }
        // Clamping keeps every drawn start from 0 up to one below kDidNotStart, so a drawn start
        // can never read as the did-not-start marker.
        x.start = static_cast<int>(std::clamp<int64_t>(start, 0, kDidNotStart - 1));
    }
}

}  // namespace

OrderFile ParseOrderFile(std::string_view text) {
    OrderFile f;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Lines holding only spaces or tabs are skipped without being counted.
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0) {
            ++f.unreadLines;
            continue;
        }
        // The value is the second tab field. When there is no further tab, the length passed to
        // substr exceeds the rest of the line, so the field runs to the end of the line.
        const std::string_view value = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
        if (value.find_first_of("0123456789") == std::string_view::npos) {
            ++f.unreadLines;
            continue;
        }
        // The key is the text before the first tab. With emplace, a repeated key keeps its first
        // value.
        f.keys.emplace(std::string(line.substr(0, tab)), LenientInt(value));
    }
    return f;
}

int DrawRandom::Next() {
    // Rejection keeps every value of 0..2147483646 equally likely.
    constexpr uint64_t kRange = 2147483647ULL;
    // kLimit is the largest multiple of kRange not above UINT64_MAX. Draws at or above it are
    // repeated, so that `v % kRange` gives each residue equally often.
    constexpr uint64_t kLimit = UINT64_MAX - UINT64_MAX % kRange;
    uint64_t v = 0;
    do v = engine_();
    while (v >= kLimit);
    return static_cast<int>(v % kRange);
}

uint64_t ClockSeed() {
    // The wall-clock ticks are XORed with the monotonic-clock ticks.
    return static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

namespace {

// EntryOf and LoadDrawClasses look columns up by these names, so a renamed or removed entry must
// be changed there too.
constexpr ColumnList kDrawColumnList{"c.firstname || ' ' || c.lastname AS name", "c.club", "c.number", "c.group",
                                     "c.codenr", "c.codestr", "r.id", "r.coursenr", "c.startdays", "r.runner_id",
                                     "c.class"};
// Both loaders append their own extra conditions and ORDER BY clause to this query. ?1 is the day.
const std::string kDrawColumns =
    "SELECT " + kDrawColumnList.Sql() + " FROM runner AS c, result AS r WHERE c.id=r.runner_id AND r.eday=?1";

// The class and its class day of the day; entries are added by the caller.
DrawClass DrawClassHead(TdmData& data, int day, std::string_view className) {
    DrawClass dc;
    dc.className = std::string(className);
    auto cls = data.FindClass(className);
    // A missing class or class day leaves hasClassDay false, and the callers then attach no
    // entries.
    if (!cls) return dc;
    auto cd = data.FindClassDay(cls->id, day);
    if (!cd) return dc;
    dc.hasClassDay = true;
    dc.classDay = *cd;
    return dc;
}

TDrawEntry EntryOf(const Statement& s, int day, int classCourse) {
    TDrawEntry e;
    constexpr const auto& c = kDrawColumnList;
    e.name = s.Text(c["name"]);
    e.club = s.Text(c["club"]);
    e.number = s.Int(c["number"]);
    e.group = s.Int(c["group"]);
    e.codeNr = s.Int(c["codenr"]);
    e.codeStr = s.Text(c["codestr"]);
    e.resultId = s.Int(c["id"]);
    const int course = s.Int(c["coursenr"]);
    // A result row with coursenr 0 takes the course of the class day.
    e.course = course != 0 ? course : classCourse;
    e.runnerId = s.Int(c["runner_id"]);
    // A runner who does not start on this day gets the did-not-start time and kNoStartGroup, which
    // keeps them out of every drawn range.
    if (!StartsOnDay(s.Text(c["startdays"]), day)) {
        e.start = kDidNotStart;
        e.group = kNoStartGroup;
    }
    return e;
}

}  // namespace

std::vector<DrawClass> LoadDrawClasses(TdmData& data, int day, const std::vector<std::string>& classNames) {
    std::vector<DrawClass> out;
    std::unordered_map<std::string, size_t> index;
    // One DrawClass is made per requested name, in order. Only names with a class day go into the
    // index, and for a repeated name the first one wins.
    for (const std::string& name : classNames) {
        out.push_back(DrawClassHead(data, day, name));
        if (out.back().hasClassDay) index.emplace(name, out.size() - 1);
    }
    // A single query over all the day's results is routed to the classes by class name, and rows
    // of other classes are skipped.
    Statement s = data.ResultsDb().Prepare(kDrawColumns + " ORDER BY r.id");
    s.Bind(1, day);
    while (s.Step()) {
        auto it = index.find(s.Text(kDrawColumnList["class"]));
        if (it == index.end()) continue;
        DrawClass& dc = out[it->second];
        dc.entries.push_back(EntryOf(s, day, dc.classDay.course_id));
    }
    return out;
}

DrawClass LoadDrawClass(TdmData& data, int day, std::string_view className) {
    DrawClass dc = DrawClassHead(data, day, className);
    if (!dc.hasClassDay) return dc;
    Statement s = data.ResultsDb().Prepare(kDrawColumns + " AND c.class=?2 ORDER BY r.id");
    s.Bind(1, day).Bind(2, className);
    while (s.Step()) dc.entries.push_back(EntryOf(s, day, dc.classDay.course_id));
    return dc;
}

DrawOptions OptionsFromClassDay(const ClassDayRow& d) {
    DrawOptions o;
    // A missing start time gives 0. The stored time is scaled by 100, like the starts that are
    // drawn.
    o.firstStart = d.starttime ? *d.starttime * 100 : 0;
    o.interval = d.interval;
    o.groupOrder = d.grp_order;
    return o;
}

bool ClubsInARow(const std::vector<TDrawEntry>& e) {
    for (size_t i = 0; i + 1 < e.size(); ++i) {
        // Pairs that involve a non-starter are ignored, and clubs are compared without regard to
        // case.
        if (e[i].start == kDidNotStart || e[i + 1].start == kDidNotStart) continue;
        if (!e[i].club.empty() && EqualsNoCase(e[i].club, e[i + 1].club)) return true;
    }
    return false;
}

DrawOutcome DrawStartList(std::vector<TDrawEntry>& entries, const DrawOptions& options, DrawRandom& random) {
    DrawOutcome out;
    if (options.method == DrawMethod::OrderFile) {
        // Without an order file, nothing is drawn, and the outcome keeps drawn false and 0
        // attempts.
        if (!options.orderFile) return out;
        DrawFromOrderFile(entries, options);
        SortByStart(entries);
        out.drawn = true;
        out.attempts = 1;
        return out;
    }
    out.drawn = true;
    do {
        ++out.attempts;
        const bool allStarts = DrawRandomOrder(entries, options, random);
        // The draw is redrawn only with clubApart, up to 11 attempts. Without it, a single attempt
        // is made.
        out.failed = !allStarts || (options.clubApart && ClubsInARow(entries));
    } while (options.clubApart && out.failed && out.attempts < 11);
    // A club-apart draw that reaches its 11th attempt warns even if that attempt succeeded.
    out.warn = out.failed || (options.clubApart && out.attempts == 11);
    return out;
}

bool MoveDrawEntry(std::vector<TDrawEntry>& entries, size_t row, bool up) {
    if (row >= entries.size() || (up && row == 0) || (!up && row + 1 >= entries.size())) return false;
    const size_t other = up ? row - 1 : row + 1;
    // The two runners change places and the start times stay with the rows, but each course moves
    // with its runner.
    std::swap(entries[row], entries[other]);
    std::swap(entries[row].start, entries[other].start);
    return true;
}

std::vector<int> SaveDraw(TdmData& data, int day, const DrawClass& dc, const LocalDateTime& now) {
    std::vector<int> missing;
    Transaction tx(data.ResultsDb());
    // Only the drawn columns change; like every result save, the row gets the time stamp.
    Statement s = data.ResultsDb().Prepare(
        "UPDATE \"Result\" SET \"starttime\"=?2, \"coursenr\"=?3, \"datatime\"=?4, "
        "\"status\"=CASE WHEN ?5 THEN ?6 ELSE \"status\" END, "
        "\"totaltime\"=CASE WHEN ?5 THEN ?7 ELSE \"totaltime\" END WHERE \"id\"=?1");
    for (const TDrawEntry& e : dc.entries) {
        // The statement is reused for each entry, so it is reset before the new values are bound.
        s.Reset(true);
        s.Bind(1, e.resultId).Bind(2, static_cast<int64_t>(e.start)).Bind(3, e.course).BindDateTime(4, now);
        // Status and total time are overwritten only for a did-not-start entry; for other entries
        // they keep their stored values.
        s.Bind(5, e.start == kDidNotStart);
        s.Bind(6, kStatusDidNotStart).Bind(7, kDidNotStart);
        s.Run();
        // No changed row means that no result had this id, so the id is returned to the caller.
        if (data.ResultsDb().Changes() == 0) missing.push_back(e.resultId);
    }
    if (dc.hasClassDay) {
        auto cls = data.FindClass(dc.className);
        // The class day is read again so that UpdateClassDay gets the stored row as `before`, with
        // only DrawDate changed in `after`.
        auto before = cls ? data.FindClassDay(cls->id, day) : std::nullopt;
        if (before) {
            ClassDayRow after = *before;
            after.DrawDate = now;
            data.UpdateClassDay(*before, after);
        }
    }
    tx.Commit();
    return missing;
}

std::vector<std::string> DrawListCells(const TDrawEntry& e, int zeroTime) {
    std::vector<std::string> cells;
    // A negative start, such as the -1 of an unplaced runner, shows as an empty cell. Otherwise
    // the start is added to zeroTime.
    cells.push_back(e.start < 0 ? std::string() : ResultToStr(AddTimes(zeroTime, e.start), 0));
    cells.push_back(e.name);
    // Groups of 11 or higher show as empty cells, and so does a start number of 0 below.
    cells.push_back(e.group >= 11 ? std::string() : std::to_string(e.group));
    cells.push_back(e.club);
    cells.push_back(e.number == 0 ? std::string() : std::to_string(e.number));
    return cells;
}

std::string DrawListLine(const TDrawEntry& e, int zeroTime) {
    std::string line;
    for (const std::string& c : DrawListCells(e, zeroTime)) {
        // The cells are joined with " | " separators.
        if (!line.empty()) line += " | ";
        line += c;
    }
    return line;
}

}  // namespace orv
