// The class board of one individual class (the logic behind `TfKlass` and `vocamo-cli board`):
// the start list, today's results, the totals over days, the best finishers, the running
// board of the runners on the course with running times from the server clock and the place
// each would take now, the timer tick, push messages and the split chart's lines.
#pragma once
#include <string>
#include <vector>

#include "vocamo/model/speaker_records.h"

namespace orv {

struct BoardEvent {
    int day = 1;
    int digits = 0;
    TimeValue zeroTime = 0;
};

struct BoardOptions {
    bool totalsMode = false;  // running board and best finishers by total over days
    int bestCount = 8;        // lines of the best-finishers list
};

// One row of the running board.
struct BoardRow {
    std::string mark;       // "", "OK" after a pushed readout, "F" after a time entered by hand
    int place = 0;
    TimeValue shown = 0;    // running time (or total over days), or the result once finished
    TimeValue start = 0;    // clock time
    int number = 0;
    std::string name, club;
    std::string behind, timeLeft;
    TimeValue today = 0;    // totals mode: today's running time
};

// The texts of a row's columns 0..9 (column 9 only in totals mode).
std::vector<std::string> RowCells(const BoardRow& row, int digits, bool totalsMode);

enum class ChartMode { Running, Legs, Behind };

// One line of the split chart: points (x, y minutes) with their labels.
struct SplitChartLine {
    std::string title;
    int place = 0;  // 1..5, chooses the colour
    std::vector<double> x, y;
    std::vector<std::string> labels;
};

class ClassBoard {
public:
    ClassBoard(std::string className, BoardEvent event, BoardOptions options);

    const std::string& ClassName() const { return className_; }
    const BoardEvent& Event() const { return event_; }
    const BoardOptions& Options() const { return options_; }

    // Replaces the entries (a full load) and the earlier days' records; recomputes totals.
    void Load(std::vector<tIndivTulemus> entries, std::vector<tSummaTulemus> earlier);
    // Replaces the entries after an update, keeping the earlier days' records.
    void ReplaceEntries(std::vector<tIndivTulemus> entries);
    const std::vector<tIndivTulemus>& Entries() const { return entries_; }
    std::vector<tIndivTulemus>& MutableEntries() { return entries_; }
    bool HasEntry(int number) const;

    // Start list lines (built once, when the window opens).
    void BuildStartList();
    // Results, totals and best finishers, then the running board at `now` (server clock).
    void Refresh(TimeValue now);
    // The running board alone.
    void BuildRunningBoard(TimeValue now);
    // Moves the running times on; false when the board is complete (the timer should stop).
    bool Tick(TimeValue now);
    // A push message; false when it was not for this class (or the board is complete).
    bool ApplyPush(int kind, int number, TimeValue time, int status, TimeValue now);

    const std::vector<std::string>& StartList() const { return startList_; }
    const std::vector<std::string>& Results() const { return results_; }
    const std::vector<std::string>& Totals() const { return totals_; }
    const std::vector<std::string>& BestFinishers() const { return best_; }
    const std::vector<BoardRow>& Rows() const { return rows_; }
    bool Complete() const { return complete_; }
    TimeValue LastLeaderTime() const { return lastLeader_; }
    // Runners still on the course (without a result yet, started or not).
    int InForest(TimeValue now) const;

    // Lines of the best five with split times; legs (metres) put distance on the x-axis when
    // they match the number of points.
    std::vector<SplitChartLine> Chart(ChartMode mode, const std::vector<int>& legMetres = {}) const;

private:
    TimeValue Key(const tIndivTulemus& e) const;
    void SortByKey();
    void BuildLists();
    void BuildBest();
    // Place, behind and time left of a shown time against the sorted keys.
    void Place(BoardRow& row, const std::vector<TimeValue>& keys, bool withTimeLeft) const;
    std::vector<TimeValue> SortedKeys();

    std::string className_;
    BoardEvent event_;
    BoardOptions options_;
    std::vector<tIndivTulemus> entries_;
    std::vector<tSummaTulemus> sums_;
    std::vector<std::string> startList_, results_, totals_, best_;
    std::vector<BoardRow> rows_;
    TimeValue lastLeader_ = 60480000;
    bool complete_ = false;
};

// "Now" may build the board: not before the zero time, and in the evening only for events
// that start late (so that a morning event's board stays still at night).
bool BoardMayRun(TimeValue now, TimeValue zeroTime);

}  // namespace orv
