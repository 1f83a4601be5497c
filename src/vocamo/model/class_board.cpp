// The class board: lists, running board, timer tick, pushes and chart lines.
#include "vocamo/model/class_board.h"

#include <algorithm>

#include "common/shared_place.h"
#include "vocamo/model/speaker_order.h"
#include "vocamo/model/speaker_time.h"

namespace orv {

namespace {

// The value lastLeader_ is reset to, the same as its initial value in the class.
constexpr TimeValue kNoLeader = 60480000;

// A readout entry gets a blank in front of its line, any other entry "*".
std::string Mark(const tIndivTulemus& e) { return e.readoutMark ? " " : "*"; }

bool OnCourseCandidate(TimeValue total) { return total == kNoTime || total == kNoResult; }

// A key of 0 or below is no result on the board (a finish entered equal to the start, a runner
// without an earlier day): it is never ranked and never makes anyone slower.
TimeValue RankKey(TimeValue key) { return key <= 0 ? kNoResult : key; }

// The keys in ascending order for the shared ranking rule.
template <typename KeyFn>
std::vector<TimeValue> AscendingKeys(const std::vector<tIndivTulemus>& entries, KeyFn key) {
    // Each key goes through RankKey before sorting, so a 0 or negative key becomes kNoResult;
    // PlaceAmong ranks against this sorted list.
    std::vector<TimeValue> keys;
    keys.reserve(entries.size());
    for (const auto& e : entries) keys.push_back(RankKey(key(e)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

// "%2d" for a place, blanks where there is none.
std::string PlaceText(int place, int width) { return place > 0 ? RightNum(place, width) : std::string(static_cast<size_t>(width), ' '); }

}  // namespace

// Returns false before the zero time. Between 7920000 and 8639999 it also needs a zero time above
// 719999: now 8000000 with zero time 500000 gives false, with 800000 true.
bool BoardMayRun(TimeValue now, TimeValue zeroTime) {
    if (now < zeroTime) return false;
    return now < 7920000 || now > 8639999 || zeroTime > 719999;
}

std::vector<std::string> RowCells(const BoardRow& row, int digits, bool totalsMode) {
    // Column 9 exists only in totals mode. An unmarked row shows its running time as clock text,
    // while a marked row shows its result through ResultText, which can carry a status.
    std::vector<std::string> c(totalsMode ? 10 : 9);
    c[0] = row.mark;
    c[1] = PlaceText(row.place, 3);
    c[2] = row.mark.empty() ? ClockText(row.shown, digits) : ResultText(row.shown, digits);
    c[3] = ClockText(row.start, 0);
    c[4] = RightNum(row.number, 3);
    c[5] = row.name;
    c[6] = row.club;
    c[7] = row.behind;
    c[8] = row.timeLeft;
    if (totalsMode) c[9] = row.mark.empty() ? ClockText(row.today, digits) : ResultText(row.today, digits);
    return c;
}

ClassBoard::ClassBoard(std::string className, BoardEvent event, BoardOptions options)
    : className_(std::move(className)), event_(event), options_(options) {
    // Day 1 has no earlier days to add up, so totals mode is turned off whatever the options say.
    if (event_.day <= 1) options_.totalsMode = false;
}

void ClassBoard::Load(std::vector<tIndivTulemus> entries, std::vector<tSummaTulemus> earlier) {
    entries_ = std::move(entries);
    sums_ = std::move(earlier);
    // The totals over days come from the earlier days' records in sums_, which ReplaceEntries
    // keeps.
    ComputeTotalsOverDays(entries_, sums_, event_.day, event_.digits);
}

void ClassBoard::ReplaceEntries(std::vector<tIndivTulemus> entries) {
    entries_ = std::move(entries);
    ComputeTotalsOverDays(entries_, sums_, event_.day, event_.digits);
}

bool ClassBoard::HasEntry(int number) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const tIndivTulemus& e) { return e.number == number; });
}

int ClassBoard::InForest(TimeValue now) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const tIndivTulemus& e) {
        // Counts runners without a result whose start time is plain and not later than now.
        return OnCourseCandidate(e.total) && e.start >= 0 && e.start < kStatusUnit && e.start <= now;
    }));
}

void ClassBoard::BuildStartList() {
    // Entries whose start carries a status (kStatusUnit or above) are left out of the list;
    // lastLeader_ is reset for the lists built next.
    SortByStart(entries_);
    startList_.clear();
    for (const auto& e : entries_)
        if (e.start < kStatusUnit)
            startList_.push_back(" " + Right(e.startText, 8) + " (" + RightNum(e.number, 3) + ") " + Left(e.name, 20) +
                                 " " + Left(e.club, 15));
    lastLeader_ = kNoLeader;
}

TimeValue ClassBoard::Key(const tIndivTulemus& e) const { return options_.totalsMode ? e.totalOverDays : e.total; }

void ClassBoard::SortByKey() {
    if (options_.totalsMode)
        SortByTotalOverDays(entries_);
    else
        SortByTotal(entries_);
}

// Sorts entries_ by the board's key as a side effect and returns the raw keys in that order, with
// the leader first.
std::vector<TimeValue> ClassBoard::SortedKeys() {
    SortByKey();
    std::vector<TimeValue> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(Key(e));
    return keys;
}

// The caller must already have sorted entries_ by Key. Lines are taken until the first entry
// without a plain result, which ends the list, and time behind is measured from the first entry.
// lastLeader_ ends up as the key of the last line listed, the slowest one shown, which Place uses
// to limit the time left.
void ClassBoard::BuildBest() {
    best_.clear();
    if (entries_.empty()) return;
    const tIndivTulemus& first = entries_.front();
    const std::vector<TimeValue> ascending = AscendingKeys(entries_, [this](const tIndivTulemus& e) { return Key(e); });
    for (size_t i = 0; i < entries_.size() && static_cast<int>(best_.size()) < options_.bestCount; ++i) {
        const tIndivTulemus& e = entries_[i];
        if (e.total < 0 || e.total > kMaxPlainTime) break;
        const std::string head = Mark(e) + PlaceText(PlaceAmong(ascending, RankKey(Key(e))), 2) + ". " +
                                 Left(e.name, 25) + " " + Left(e.club, 10);
        if (options_.totalsMode) {
            const TimeValue earlier = EarlierTotal(sums_, e.number);
            // In totals mode an earlier total with a status also ends the list.
            if (earlier < 0 || earlier > kMaxPlainTime) break;
            best_.push_back(head + " " + Right(e.totalOverDaysText, 10) + " " +
                            Right(ClockText(TimeBehind(first.totalOverDays, e.totalOverDays), event_.digits), 6) +
                            " " + Right(ResultText(e.total, event_.digits), 10));
            lastLeader_ = e.totalOverDays;
        } else {
            best_.push_back(head + " " + Right(ResultText(e.total, event_.digits), 10) + " " +
                            Right(ClockText(TimeBehind(first.total, e.total), event_.digits), 9));
            lastLeader_ = e.total;
        }
    }
}

void ClassBoard::BuildLists() {
    // Sorted by today's result; an entry with a result of 0 or below, or above 899999999, marks
    // the class incomplete and loses its split flag.
    SortByTotal(entries_);
    const std::vector<TimeValue> today = AscendingKeys(entries_, [](const tIndivTulemus& e) { return e.total; });
    results_.clear();
    complete_ = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
        tIndivTulemus& e = entries_[i];
        if (e.total <= 0 || e.total > 899999999) {
            complete_ = false;
            e.splitFlag = false;
            continue;
        }
        // Only entries at the first five positions of the sorted order get the split flag.
        e.splitFlag = i < 5;
        const std::string mark = Mark(e);
        const std::string result = Right(ResultText(e.total, event_.digits), 10);
        // A result that carries a status is listed without a place or a time behind.
        if (e.total > kMaxPlainTime)
            results_.push_back(mark + "    " + Left(e.name, 25) + " " + Left(e.club, 15) + " " + result);
        else
            results_.push_back(mark + PlaceText(PlaceAmong(today, e.total), 2) + ". " + Left(e.name, 25) + " " +
                               Left(e.club, 15) + " " + result + " " +
                               Right(ClockText(TimeBehind(entries_.front().total, e.total), event_.digits), 7));
    }
    // BuildBest runs after the sort that matches its key: today's result here, the total over days
    // at the end in totals mode.
    if (!options_.totalsMode) BuildBest();
    totals_.clear();
    if (event_.day < 2) return;
    SortByTotalOverDays(entries_);
    const std::vector<TimeValue> overDays =
        AscendingKeys(entries_, [](const tIndivTulemus& e) { return e.totalOverDays; });
    for (const tIndivTulemus& e : entries_) {
        const int place = PlaceAmong(overDays, RankKey(e.totalOverDays));
        const std::string head = Mark(e) + PlaceText(place, 2) + (place > 0 ? ". " : "  ") + Left(e.name, 25) + " " +
                                 Left(e.club, 15) + "  ";
        if (e.totalOverDays > kStatusUnit)
            totals_.push_back(head + Right(ResultText(e.totalOverDays, 0), 10));
        else if (e.totalOverDays < kStatusUnit)
            totals_.push_back(head + Right(e.totalOverDaysText, 10) + " " +
                              Right(ClockText(TimeBehind(entries_.front().totalOverDays, e.totalOverDays),
                                              event_.digits),
                                    7));
    }
    if (options_.totalsMode) BuildBest();
}

void ClassBoard::Refresh(TimeValue now) {
    BuildLists();
    BuildRunningBoard(now);
}

void ClassBoard::Place(BoardRow& row, const std::vector<TimeValue>& keys, bool withTimeLeft) const {
    row.behind.clear();
    row.timeLeft.clear();
    // The keys are copied so that their RankKey'd ascending order can rank without disturbing the
    // leader-first raw order used below.
    std::vector<TimeValue> ascending(keys.size());
    std::transform(keys.begin(), keys.end(), ascending.begin(), RankKey);
    std::sort(ascending.begin(), ascending.end());
    // A finisher whose result carries a status has no place, and no time behind or left.
    row.place = PlaceAmong(ascending, row.shown);
    if (row.place == 0) return;
    // Without a plain leading result there is nothing to measure behind or left against.
    if (keys.empty() || keys.front() > kMaxPlainTime) return;
    const size_t count = keys.size();
    // k becomes the 1-based position of the first key not beaten by the shown time. With keys
    // {3000, 3300, 3600} and shown 3200, k is 2, behind is 3200-3000 = 200, and time left is
    // 3300-3200 = 100 when 3200 < lastLeader_. No time left is shown when k reaches count.
    size_t k = count;
    for (size_t i = 0; i < count; ++i)
        if (keys[i] >= row.shown) {
            k = i + 1;
            break;
        }
    if (row.place > 1) row.behind = ShortText(row.shown - keys.front());
    if (withTimeLeft && k < count && row.shown < lastLeader_) row.timeLeft = ShortText(keys[k - 1] - row.shown);
}

void ClassBoard::BuildRunningBoard(TimeValue now) {
    // A complete class has no one on the course, so the board empties; a time BoardMayRun refuses
    // leaves the rows as they were.
    if (complete_) {
        rows_.clear();
        return;
    }
    if (!BoardMayRun(now, event_.zeroTime)) return;
    // The keys are taken before SortByStart, because SortedKeys reorders entries_ itself.
    const std::vector<TimeValue> keys = SortedKeys();
    SortByStart(entries_);
    rows_.clear();
    for (const auto& e : entries_) {
        const TimeValue earlier = options_.totalsMode ? EarlierTotal(sums_, e.number) : 0;
        // In totals mode a runner without a result stays on the board only when the earlier total
        // has no status.
        const bool onCourse = e.total == kNoTime || (e.total == kNoResult && (!options_.totalsMode || earlier < kStatusUnit));
        // A runner without a start time has no running time to show.
        if (!onCourse || e.start < 0 || e.start >= kStatusUnit) continue;
        const TimeValue running = now - e.start;
        const TimeValue shown = options_.totalsMode ? StatusAdd(earlier, running) : running;
        // A start later than now gives a running time below 1, so that runner is not shown yet.
        if (shown < 1) continue;
        BoardRow row;
        row.shown = shown;
        row.start = e.start;
        row.number = e.number;
        row.name = e.name;
        row.club = e.club;
        row.today = running;
        Place(row, keys, true);
        rows_.push_back(std::move(row));
    }
}

bool ClassBoard::Tick(TimeValue now) {
    // Returning false on a complete board stops the timer; an empty board keeps the timer going
    // without doing any work.
    if (complete_) {
        rows_.clear();
        return false;
    }
    if (rows_.empty()) return true;
    const std::vector<TimeValue> keys = SortedKeys();
    // BuildBest runs again so lastLeader_ matches the current key order before the rows are
    // placed.
    BuildBest();
    for (auto& row : rows_) {
        // A marked row already holds its result, so only open rows get a new running time.
        if (!row.mark.empty()) continue;
        const TimeValue running = now - row.start;
        row.today = running;
        row.shown = options_.totalsMode ? StatusAdd(EarlierTotal(sums_, row.number), running) : running;
    }
    // Marked rows come first, ordered by shown time, followed by the open rows in start order;
    // only open rows get a time left.
    std::stable_partition(rows_.begin(), rows_.end(), [](const BoardRow& r) { return !r.mark.empty(); });
    const auto firstOpen = std::find_if(rows_.begin(), rows_.end(), [](const BoardRow& r) { return r.mark.empty(); });
    std::vector<BoardRow> marked(rows_.begin(), firstOpen), open(firstOpen, rows_.end());
    ExchangeSort(marked, [](const BoardRow& j, const BoardRow& i) { return j.shown < i.shown; });
    ExchangeSort(open, [](const BoardRow& j, const BoardRow& i) { return j.start < i.start; });
    rows_ = std::move(marked);
    rows_.insert(rows_.end(), open.begin(), open.end());
    for (auto& row : rows_) Place(row, keys, row.mark.empty());
    return true;
}

bool ClassBoard::ApplyPush(int kind, int number, TimeValue time, int status, TimeValue now) {
    if (complete_) return false;
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const tIndivTulemus& e) { return e.number == number; });
    if (it == entries_.end()) return false;
    tIndivTulemus& e = *it;
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const BoardRow& r) { return r.number == number; });
    if (kind == -3) {
        // A start time entered by hand: the value is the new start, not a result. The server
        // computes a finisher's result again from it, so the time moves by as much as the start.
        const TimeValue oldStart = e.start;
        // The pushed time is counted from the zero time. With zero time 36000, time 500, an old
        // start of 36000 and a total of 4000, the new start is 36500 and the total moves to 3500.
        e.start = CappedAdd(event_.zeroTime, time);
        e.startText = ClockText(e.start, 0);
        const bool starts = oldStart >= 0 && oldStart < kStatusUnit && e.start >= 0 && e.start < kStatusUnit;
        const TimeValue moved = e.total + (oldStart - e.start);
        if (starts && e.total > 0 && e.total <= kMaxPlainTime && moved > 0 && moved <= kMaxPlainTime) {
            e.total = moved;
            e.totalText = ResultText(moved, event_.digits);
            if (options_.totalsMode) {
                e.totalOverDays = StatusAdd(EarlierTotal(sums_, number), moved);
                e.totalOverDaysText = ClockText(e.totalOverDays, event_.digits);
            }
        }
        if (row != rows_.end()) row->start = e.start;
        // BuildLists recomputes complete_; the old value is put back so a push never completes the
        // board by itself.
        const bool complete = complete_;
        BuildLists();
        complete_ = complete;
        Tick(now);
        return true;
    }
    // A readout sends the running time and the status apart; a result with a status is no time.
    TimeValue total = time;
    // A readout with status 3 and time 4500 becomes 3*kStatusUnit+4500.
    if (kind == -2 && status > 0 && status <= 9 && time >= 0 && time <= kMaxPlainTime) total = status * kStatusUnit + time;
    // No time (a "did not start" taken back comes as -1 with status 9) is no result yet, as in a
    // full load; left at -1 it would stay put in the result order and push the finishers behind
    // it down a place.
    if (total < 0) total = kNoResult;
    e.total = total;
    e.totalText = ResultText(total, event_.digits);
    // Only readouts set readoutMark, so they lose the "*" in the lists.
    e.readoutMark = kind == -2;
    if (options_.totalsMode) {
        e.totalOverDays = StatusAdd(EarlierTotal(sums_, number), total);
        e.totalOverDaysText = ClockText(e.totalOverDays, event_.digits);
    }
    if (row != rows_.end()) {
        row->mark = kind == -2 ? "OK" : "F";
        row->shown = options_.totalsMode ? e.totalOverDays : total;
        row->today = total;
    }
    // The results take the finisher at once; whether the class is complete is decided at the
    // next load, so the last finisher's mark stays on the board until then.
    const bool complete = complete_;
    BuildLists();
    complete_ = complete;
    Tick(now);
    return true;
}

std::vector<SplitChartLine> ClassBoard::Chart(ChartMode mode, const std::vector<int>& legMetres) const {
    // Works on a sorted copy, leaving entries_ in the order the board last set. It takes at most
    // the first five positions and stops at a result above kStatusUnit; an entry without splits is
    // skipped but keeps its position number.
    std::vector<tIndivTulemus> sorted = entries_;
    SortByTotal(sorted);
    std::vector<SplitChartLine> lines;
    for (size_t j = 0; j < sorted.size() && j < 5 && sorted[j].total <= kStatusUnit; ++j) {
        const tIndivTulemus& e = sorted[j];
        if (e.splitCount <= 0) continue;
        SplitChartLine line;
        line.title = e.name;
        line.place = static_cast<int>(j + 1);
        line.x.push_back(0);
        line.y.push_back(0);
        line.labels.push_back("S");
        // Distance goes on the x-axis only when there is a leg length for every split point; the
        // lengths add up in kilometres.
        const bool byDistance = !legMetres.empty() && legMetres.size() >= static_cast<size_t>(e.splitCount);
        // Splits are compared with the start divided by 100. With a start of 360000 and a split of
        // 4200, the Running y is (4200-3600)/60 = 10 minutes.
        const int startSec = e.start / 100;
        const tIndivTulemus& first = sorted.front();
        double distance = 0;
        for (int k = 1; k <= e.splitCount; ++k) {
            const auto ku = static_cast<size_t>(k);
            distance += byDistance ? legMetres[ku - 1] / 1000.0 : 0;
            const int split = e.splits[ku];
            if (split < 0) continue;
            double seconds = 0;
            if (mode == ChartMode::Running) {
                seconds = split - startSec;
            } else if (mode == ChartMode::Legs) {
                const int previous = k == 1 ? startSec : e.splits[ku - 1];
                if (previous < 0) continue;
                seconds = split - previous;
            } else {
                // In Behind mode each point is measured against the first entry at the same point;
                // a point missing for either of them is skipped.
                if (k > first.splitCount || first.splits[ku] < 0) continue;
                seconds = (split - startSec) - (first.splits[ku] - first.start / 100);
            }
            line.x.push_back(byDistance ? distance : k);
            line.y.push_back(seconds / 60.0);
            // The last split point is labelled "F", the finish.
            line.labels.push_back(k == e.splitCount ? "F" : std::to_string(k));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace orv
