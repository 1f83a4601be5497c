// A rehearsal race through the real programs: the data server with push and the web service on a copy of the
// event, stations (a simulated master station on a pseudo-terminal with a readout station on it), a speaker board
// per class and a reader of the live stream. Cards go in at the pace of their finish times, sped up; each
// station's answer, the boards' last text, the stream's events and the live answers are collected for checking.
#pragma once
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "orvalis/rehearsal/output_readers.h"
#include "orvalis/rehearsal/race_plan.h"

namespace orv::rehearsal {

struct RunOptions {
    std::string binDir;      // orvalis-cli, sisim, tessil-cli and vocamo-cli
    std::string eventDir;    // the copy the race runs on
    std::string workDir;     // station folders, logs, tickets
    std::string programDir;  // orvalis-cli's --program-dir; empty: its own choice
    int race = 1;
    int stations = 4;
    double speed = 60;
    std::string print;       // tessil-cli --print target; pdf:DIR gets one sub-folder per station
    size_t maxBoards = 40;
    // Readouts a minute at each station (a finish line's rate); 0: the cards go in at the pace of their finish
    // times. Either way sped up `speed` times.
    double ratePerStation = 0;
};

struct Readout {
    size_t read = 0;            // index into plan.reads
    int station = 0;
    double cardIn = 0;          // seconds since the race began
    double answered = -1;       // seconds; -1 when no answer came
    std::optional<StationAnswer> answer;
};

struct TimedEvent {
    double at = 0;
    StreamEvent event;
};

struct RaceRun {
    std::vector<Readout> readouts;            // in plan order
    std::vector<int32_t> rentalWarnings;      // cards the stations called rental chips
    std::map<std::string, std::string> boards;     // class -> the last board printed
    // class -> name as the board's results show it -> when a runner of that name came onto them (one time per
    // runner of the name)
    std::map<std::string, std::map<std::string, std::vector<double>>> boardSeen;
    std::map<std::string, std::string> liveAnswers;  // class -> /api/results answer body ("" when none)
    std::vector<TimedEvent> stream;
    std::vector<std::string> problems;        // what went wrong in running the race itself
    std::vector<std::string> ticketDirs;      // where the stations wrote PDF tickets
    long serverRssKb = 0, serverPeakRssKb = 0;
    double readSeconds = 0;                   // first card in to last answer
    double wallSeconds = 0;
    int webPort = 0;
};

// Whether the live outputs collected so far (boards, stream) already show the race as it should end.
using SettledTest = std::function<bool(const RaceRun&)>;

// Runs the race; progress is a line rewritten in place ("\r"). Throws std::runtime_error when a program
// cannot be started at all.
RaceRun RunRace(const RunOptions& options, const RacePlan& plan, std::ostream& progress, SettledTest settled = {});

// The simulator's command that inserts the card.
std::string SimulatorCommand(const CardRead& card);

}  // namespace orv::rehearsal
