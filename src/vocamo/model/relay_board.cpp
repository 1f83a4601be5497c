// Relay board: places, grid rows, lists and pushes.
#include "vocamo/model/relay_board.h"

#include <algorithm>

#include "common/time_format.h"
#include "vocamo/model/speaker_order.h"
#include "vocamo/model/speaker_time.h"

namespace orv {

namespace {

// Place given to a leg whose time is a status; PlaceText prints it, like the 9999 default of
// tEtapp, as "--".
constexpr int kNoPlace = 9999;

// Sorts teams on a key, smaller first, keys of 0 or below never forward; more legs done first on ties.
template <typename KeyFn>
void SortTeams(std::vector<tVoistkTulemus>& teams, KeyFn key, bool legsTieBreak) {
    ExchangeSort(teams, [&](const tVoistkTulemus& j, const tVoistkTulemus& i) {
        const TimeValue kj = key(j), ki = key(i);
        if (kj <= 0) return false;
        // Statuses lie above kMaxPlainTime, so they compare larger than any plain time and their
        // teams sort behind every timed team.
        return kj < ki || (legsTieBreak && kj == ki && j.legsDone > i.legsDone);
    });
}

// Any place above 9989, such as kNoPlace, shows as "--"; place 12 shows as "12".
std::string PlaceText(int place) { return place > 9989 ? "--" : std::to_string(place); }

// The three cases give empty text for kNoTime, the status text for a status (fraction digits
// dropped when noFraction is set), and otherwise the clock text padded to 8 with a trailing blank.
// Right never cuts, so a longer clock text overflows the column.
std::string LegValue(TimeValue t, int digits, bool noFraction) {
    if (t == kNoTime) return {};
    if (t > kMaxPlainTime) return ResultText(t, noFraction ? 0 : digits);
    return Right(ClockText(t, digits), 8) + " ";
}

}  // namespace

RelayBoard::RelayBoard(std::string className, RelayEvent event) : className_(std::move(className)), event_(event) {}

// legs_ becomes the highest legsDone over all teams, and the loops of ComputePlaces and Rows run
// up to it. ComputePlaces also reorders teams_. An empty list leaves legs_ at 0.
void RelayBoard::Load(std::vector<tVoistkTulemus> teams) {
    teams_ = std::move(teams);
    legs_ = 0;
    for (const auto& t : teams_) legs_ = std::max(legs_, t.legsDone);
    ComputePlaces();
}

bool RelayBoard::HasTeam(int teamNumber) const {
    return std::any_of(teams_.begin(), teams_.end(), [&](const tVoistkTulemus& t) { return t.number == teamNumber; });
}

// Each leg is sorted twice: on its leg time for legPlace, then on the time after it (more legs
// done first on ties) for placeAfterLeg. A place is the team's position in that sort, or kNoPlace
// for a status. Every sort reorders teams_. Without totals mode the order left behind is the
// after-leg order of the highest leg, and Rows numbers its places from that order.
void RelayBoard::ComputePlaces() {
    for (int m = 1; m <= legs_; ++m) {
        // legs has kMaxLegs + 1 slots with [0] unused, so legs_ must stay at most kMaxLegs.
        const auto mu = static_cast<size_t>(m);
        SortTeams(teams_, [&](const tVoistkTulemus& t) { return t.legs[mu].legTime; }, false);
        for (size_t i = 0; i < teams_.size(); ++i) {
            tEtapp& leg = teams_[i].legs[mu];
            leg.legPlace = leg.legTime > kMaxPlainTime ? kNoPlace : static_cast<int>(i + 1);
        }
        SortTeams(teams_, [&](const tVoistkTulemus& t) { return t.legs[mu].afterLeg; }, true);
        for (size_t i = 0; i < teams_.size(); ++i) {
            tEtapp& leg = teams_[i].legs[mu];
            leg.placeAfterLeg = leg.afterLeg > kMaxPlainTime ? kNoPlace : static_cast<int>(i + 1);
        }
        // Without totals mode, overallPlaceAfterLeg keeps whatever value it already had.
        if (!event_.totalsMode) continue;
        SortTeams(teams_, [&](const tVoistkTulemus& t) { return t.legs[mu].overallAfterLeg; }, true);
        for (size_t i = 0; i < teams_.size(); ++i) {
            tEtapp& leg = teams_[i].legs[mu];
            leg.overallPlaceAfterLeg = leg.overallAfterLeg > kMaxPlainTime ? kNoPlace : static_cast<int>(i + 1);
        }
    }
    // In totals mode the final order is on the overall time, not on the last leg's after-leg time.
    if (event_.totalsMode) SortTeams(teams_, [](const tVoistkTulemus& t) { return t.overallTime; }, true);
}

// The order must match the cells of Rows: mark, number, place, name, time, today's time in totals
// mode only, the legs from the last down to 1, then time behind.
std::vector<std::string> RelayBoard::Headers() const {
    std::vector<std::string> h = {"SLTunnus", "Nr", "Koht", "Võistkond/Klubi", "Aeg"};
    if (event_.totalsMode) h.push_back("Täna");
    for (int m = legs_; m >= 1; --m) h.push_back(std::to_string(m) + ". etapp");
    h.push_back("Kaotus");
    return h;
}

// The place printed is the position in teams_ plus one, so ComputePlaces must have run since the
// last change. The second row of each team holds the second name and the places of each leg.
std::vector<RelayRow> RelayBoard::Rows(RelayMode mode) const {
    std::vector<RelayRow> rows;
    if (teams_.empty()) return rows;
    const bool totals = event_.totalsMode;
    // Time behind is measured from the front team, on the overall time in totals mode and on
    // today's time otherwise.
    const TimeValue firstTime = totals ? teams_.front().overallTime : teams_.front().timeToday;
    // From 101 teams on, places can have three digits, so the totals place columns widen from 2 to
    // 3.
    const bool widePlaces = teams_.size() >= 101;
    for (size_t i = 0; i < teams_.size(); ++i) {
        const tVoistkTulemus& t = teams_[i];
        const TimeValue time = totals ? t.overallTime : t.timeToday;
        RelayRow first, second;
        first.mark = second.mark = t.rowMark;
        first.cells = {t.rowMark, std::to_string(t.number)};
        const bool status = time > kMaxPlainTime;
        // A timed team shows its place right-aligned to 3, for example 7 as "  7.".
        first.cells.push_back(status ? "---." : RightNum(static_cast<long long>(i + 1), 3) + ".");
        first.cells.push_back(t.teamName);
        first.cells.push_back(status ? "---" : Right(ClockText(time, event_.digits), 8));
        // Team 42 gives "  42 " followed by the second name cut to 20 characters.
        second.cells = {t.rowMark, std::to_string(t.number), "", RightNum(t.number, 4) + " " + Left(t.secondName, 20), ""};
        if (totals) {
            first.cells.push_back(t.timeToday > kMaxPlainTime ? "---" : Right(ClockText(t.timeToday, event_.digits), 8));
            second.cells.push_back("");
        }
        for (int m = legs_; m >= 1; --m) {
            const tEtapp& leg = t.legs[static_cast<size_t>(m)];
            // Sum without totals and Today both show the time after the leg. Sum in totals mode
            // switches to the overall time after the leg, and Leg shows the leg's own time.
            TimeValue v = leg.afterLeg;
            if (mode == RelayMode::Sum && totals) v = leg.overallAfterLeg;
            if (mode == RelayMode::Leg) v = leg.legTime;
            // A leg the team has not reached stays blank when it holds no result.
            first.cells.push_back(m > t.legsDone && v >= kNoResult ? std::string() : LegValue(v, event_.digits, mode == RelayMode::Today));
            if (totals) {
                const int w = widePlaces ? 3 : 2;
                // The totals form is overall/leg/after-leg places; with places 3, 5 and 4 and
                // width 2 it reads " 3/ 5/ 4".
                second.cells.push_back(Right(PlaceText(leg.overallPlaceAfterLeg), w) + "/" + Right(PlaceText(leg.legPlace), w) +
                                       "/" + Right(PlaceText(leg.placeAfterLeg), w));
            } else {
                // The plain form is after-leg/leg places; places 4 and 5 give "   4/  5 ".
                second.cells.push_back(" " + Right(PlaceText(leg.placeAfterLeg), 3) + "/" + Right(PlaceText(leg.legPlace), 3) + " ");
            }
        }
        // Time behind stays blank when this team's time or the front team's time is a status.
        first.cells.push_back(status || firstTime > kMaxPlainTime ? std::string() : "+" + ResultToStr(time - firstTime, 10));
        second.cells.push_back("");
        rows.push_back(std::move(first));
        rows.push_back(std::move(second));
    }
    return rows;
}

// Lines follow the current team order.
std::vector<std::string> RelayBoard::TotalsLines() const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < teams_.size(); ++i) {
        const tVoistkTulemus& t = teams_[i];
        // The loop stops at the first team with a status overall time and no time today, so every
        // team after it is left out as well.
        if (t.overallTime > kMaxPlainTime && t.timeToday == kNoTime) break;
        lines.push_back(RightNum(static_cast<long long>(i + 1), 3) + ". " + Left(t.teamName, 20) + " " +
                        Right(ClockText(t.overallTime, 0), 8) + " ");
    }
    return lines;
}

// Each team gives two lines: number, names and third text, then the runners of its legs done so
// far. Trailing blanks are stripped from each runner name, and each name ends with "/", as in "
// Ann/Bob/".
std::vector<std::string> RelayBoard::StartList() const {
    std::vector<std::string> lines;
    for (const auto& t : teams_) {
        lines.push_back(RightNum(t.number, 4) + " " + Left(t.teamName, 20) + " " + Left(t.secondName, 10) + " " + t.thirdText);
        std::string runners = "     ";
        for (int m = 1; m <= t.legsDone; ++m) {
            std::string name = t.legs[static_cast<size_t>(m)].runner;
            while (!name.empty() && name.back() == ' ') name.pop_back();
            runners += name + "/";
        }
        lines.push_back(runners);
    }
    return lines;
}

// The leading digit is the leg and the rest is the team: 305 gives leg 3 and team 5, and 12 gives
// leg 1 and team 2. A single digit is rejected, as is team 0 (from "10"). The leg is one digit, so
// only legs 1 to 9 can be pushed.
bool RelayBoard::ApplyPush(int kind, int runnerNumber, TimeValue time) {
    const std::string digits = std::to_string(runnerNumber);
    if (runnerNumber <= 0 || digits.size() < 2) return false;
    const int leg = digits[0] - '0';
    const int team = std::stoi(digits.substr(1));
    if (leg < 1 || team < 1 || leg > kMaxLegs) return false;
    auto it = std::find_if(teams_.begin(), teams_.end(), [&](const tVoistkTulemus& t) { return t.number == team; });
    if (it == teams_.end()) return false;
    tVoistkTulemus& t = *it;
    const auto lu = static_cast<size_t>(leg);
    // The push is refused when the previous leg's time is above kStatusUnit.
    if (leg > 1 && t.legs[lu - 1].legTime > kStatusUnit) return false;
    tEtapp& l = t.legs[lu];
    const bool status = time > kMaxPlainTime;
    // A plain push time is a clock time; taking off the zero time gives the running time, so zero
    // 1000 and push 1500 give 500 after the leg. Statuses are stored as they are.
    l.afterLeg = status ? time : time - event_.zeroTime;
    if (leg == 1) {
        l.legStart = event_.zeroTime;
    } else {
        // A legEnd of 0 or more was set by an earlier push.
        const tEtapp& previous = t.legs[lu - 1];
        // A previous leg that was loaded rather than pushed ended at the zero time plus the team's time after it.
        l.legStart = previous.legEnd >= 0 ? previous.legEnd : CappedAdd(event_.zeroTime, previous.afterLeg);
    }
    l.legEnd = time;
    // A leg after the first runs from the previous leg's end to this push: an end of 1500 and a
    // push at 2100 give a leg time of 600.
    l.legTime = status ? time : (leg == 1 ? time - event_.zeroTime : l.legEnd - l.legStart);
    // Earlier days' time plus today's after-leg time, with the status rules of StatusAdd.
    l.overallAfterLeg = StatusAdd(t.earlierTime, l.afterLeg);
    // legsDone only grows, and only for a leg that has a result.
    if (l.legTime < kNoResult) t.legsDone = std::max(t.legsDone, leg);
    // The team's time today and overall time change only when this is its latest leg, so an
    // earlier leg pushed late does not overwrite them.
    if (leg >= t.legsDone) {
        t.timeToday = l.afterLeg;
        t.overallTime = StatusAdd(t.earlierTime, t.timeToday);
    }
    // Kind -2 marks a readout ("OK", yellow in RowColour); every other kind gives "F" (green).
    t.readoutMark = kind == -2;
    t.rowMark = kind == -2 ? "OK" : "F";
    legs_ = std::max(legs_, t.legsDone);
    // The push may change any leg's order, so all places are recomputed and the teams reordered.
    ComputePlaces();
    return true;
}

// Five header lines come first: number with class, both names, a rule and a blank. Then one line
// per leg done, giving leg time without fraction, after-leg/leg places and the runner.
std::vector<std::string> RelayBoard::TeamInfo(int teamNumber) const {
    auto it = std::find_if(teams_.begin(), teams_.end(), [&](const tVoistkTulemus& t) { return t.number == teamNumber; });
    if (it == teams_.end()) return {};
    const tVoistkTulemus& t = *it;
    std::vector<std::string> lines = {std::to_string(t.number) + "--" + className_, t.teamName, t.secondName,
                                      "------------", ""};
    for (int m = 1; m <= t.legsDone; ++m) {
        const tEtapp& leg = t.legs[static_cast<size_t>(m)];
        lines.push_back(ClockText(leg.legTime, 0) + " " + PlaceText(leg.placeAfterLeg) + "/" + PlaceText(leg.legPlace) + " " +
                        leg.runner);
    }
    return lines;
}

}  // namespace orv
