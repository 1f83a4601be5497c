// The start-list draw of one class on one race day: loading the class's runners, the three
// methods (mass start, individual start with groups and clubs kept apart, an order read
// from a file of earlier results with pursuit starts), moving a runner up or down, and
// saving the start times. Nothing is written before the save; the save is one transaction.
#pragma once
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/time_value.h"
#include "orvalis/db/tdm_data.h"

namespace orv {

inline constexpr int kNoStartGroup = 99;

struct TDrawEntry {
    int resultId = 0;
    int number = 0;
    std::string club;
    std::string name;  // first name, a blank, last name
    int group = 0;     // 99 for a runner who does not start on the day
    int start = -1;    // hundredths from the zero time; -1 not drawn; kDidNotStart: does not start on the day
    int codeNr = 0;
    int course = 0;
    int key = -1;
    std::string codeStr;
    int runnerId = 0;
};

enum class DrawMethod { MassStart, Individual, OrderFile };
enum class OrderBy { Id, CodeNr, CodeStr };
enum class NoResultPlace { Early, Late };
enum class OrderKind { Inc, Dec, Chase0, ChaseM, ChaseMM };

// An order file: lines of TAB-separated fields, the identifier first and the value second.
struct OrderFile {
    std::unordered_map<std::string, int> keys;  // identifier -> value (first line wins)
    int unreadLines = 0;  // non-empty lines without an identifier and a numeric value
};
OrderFile ParseOrderFile(std::string_view text);

struct DrawOptions {
    DrawMethod method = DrawMethod::MassStart;
    int firstStart = 0;  // hundredths from the zero time
    int interval = 120;  // seconds
    std::string groupOrder;
    bool clubApart = false;
    std::optional<OrderFile> orderFile;  // nullopt: no file ("No file")
    OrderBy orderBy = OrderBy::Id;
    NoResultPlace noResult = NoResultPlace::Late;
    OrderKind order = OrderKind::Inc;
    int limitMinutes = 60;
};

// The draw's random numbers: uniform integers from 0 to 2147483646 from a 64-bit Mersenne
// twister; the same seed gives the same draw on every machine.
class DrawRandom {
public:
    explicit DrawRandom(uint64_t seed) : engine_(seed) {}
    int Next();

private:
    std::mt19937_64 engine_;
};

// A seed from the clock, for the window.
uint64_t ClockSeed();

struct DrawClass {
    std::string className;
    bool hasClassDay = false;
    ClassDayRow classDay;
    std::vector<TDrawEntry> entries;
};

// Loads the class's runners of the day (result id order). A class without a class day for
// the day has no entries.
DrawClass LoadDrawClass(TdmData& data, int day, std::string_view className);

// The same for several classes with one pass over the day's runners (the order of the
// names is kept; a name without a class has no class day).
std::vector<DrawClass> LoadDrawClasses(TdmData& data, int day, const std::vector<std::string>& classNames);

// The window's defaults from the class day: first start, interval, group order.
DrawOptions OptionsFromClassDay(const ClassDayRow& d);

struct DrawOutcome {
    bool drawn = false;    // false: nothing was drawn (no order file)
    bool failed = false;   // the last draw failed (a runner without start, or clubs in a row)
    int attempts = 0;
    bool warn = false;     // show "Check drawing (club|starttime)"
};

inline constexpr std::string_view kDrawCheckText = "Check drawing (club|starttime)";

// Draws the entries (up to 11 attempts with clubs kept apart) and leaves them in start order.
DrawOutcome DrawStartList(std::vector<TDrawEntry>& entries, const DrawOptions& options, DrawRandom& random);

// Two runners next to each other (both starting) with the same non-empty club, ignoring case.
bool ClubsInARow(const std::vector<TDrawEntry>& entries);

// "Up" / "Down": the runner of the row changes places with its neighbour; the start times
// stay with the rows. False when there is no neighbour.
bool MoveDrawEntry(std::vector<TDrawEntry>& entries, size_t row, bool up);

// Saves start times and courses (status 7 for runners who do not start) and the class day's
// draw date, in one transaction. Returns the result ids that no longer exist.
std::vector<int> SaveDraw(TdmData& data, int day, const DrawClass& drawClass, const LocalDateTime& now);

// The list rows as text: clock start (empty while not drawn), name, group (empty from 11
// on), club, number (empty when 0); cells separated by " | ".
std::vector<std::string> DrawListCells(const TDrawEntry& e, int zeroTime);
std::string DrawListLine(const TDrawEntry& e, int zeroTime);

}  // namespace orv
