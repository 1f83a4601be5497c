// The relay board of one relay class (the logic behind `TfTeade`): teams with their leg
// times and places after each leg, the two-row-per-team board in three time modes, the
// totals and start lists, push messages read as leg digit + team number, and the team panel.
#pragma once
#include <string>
#include <vector>

#include "vocamo/model/speaker_records.h"

namespace orv {

enum class RelayMode { Sum, Leg, Today };  // "Summa", "Vahetus", "Tänane"

struct RelayEvent {
    int digits = 0;
    TimeValue zeroTime = 0;
    bool totalsMode = false;  // day 2 or later with `JooksevSummana`
};

// One grid row of the relay board: the mark and the column texts.
struct RelayRow {
    std::string mark;
    std::vector<std::string> cells;
};

class RelayBoard {
public:
    RelayBoard(std::string className, RelayEvent event);

    const std::string& ClassName() const { return className_; }
    const RelayEvent& Event() const { return event_; }
    void Load(std::vector<tVoistkTulemus> teams);
    const std::vector<tVoistkTulemus>& Teams() const { return teams_; }
    int Legs() const { return legs_; }

    // Leg places, places after each leg (and overall places in totals mode), then the final order.
    void ComputePlaces();
    // Column headers of the grid.
    std::vector<std::string> Headers() const;
    // Two rows per team in the final order.
    std::vector<RelayRow> Rows(RelayMode mode) const;
    std::vector<std::string> TotalsLines() const;
    std::vector<std::string> StartList() const;

    // A push: the runner number is a leg digit followed by the team number. False when it
    // names no team of this board or the previous leg has no valid time.
    bool ApplyPush(int kind, int runnerNumber, TimeValue time);
    // The team panel's lines; empty when the number is not a team of this board.
    std::vector<std::string> TeamInfo(int teamNumber) const;
    bool HasTeam(int teamNumber) const;

private:
    std::string className_;
    RelayEvent event_;
    std::vector<tVoistkTulemus> teams_;
    int legs_ = 0;
};

}  // namespace orv
