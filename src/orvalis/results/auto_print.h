// Automatic result printing: the per-class counters and the settings of a day
// ("<day>_autores.cfg"), the check's rows from the Result and Runner tables, the evaluation
// of a class (started and finished counts, day places, the best possible total of runners
// still on the course, the safe places), the print decision and the printed lines. Plain
// C++: the window and the command line render the planned job on a printer or into PDF.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/ini_file.h"
#include "common/time_value.h"
#include "orvalis/db/database.h"

namespace orv {

// One class of the class list.
struct TAutoPrint {
    std::string Name = "*";
    int Start = 0;
    int Finish = 0;
    int Print = 0;     // finished count when last printed; -1 asks for a forced print
    int PrisePos = 0;  // safe leading places: -1 all, 0 none
    int prizes = 0;
    std::optional<LocalDateTime> LastPrint, LastCheck;
    bool Active = true;
};

struct AutoPrintSettings {
    int printer = 0;
    int interval = 5;  // minutes between checks, 1..99
    int minres = 4;    // new results needed for a print, 1..99
    int maxtime = 5;   // minutes after which a single new result prints, 1..99
    int daySum = 0;    // 0 day results, 1 totals
    int fontsize = 16; // 10..99
    bool allresults = false;
    bool pagebreak = true;
    bool landscape = false;
};

struct AutoPrintConfig {
    AutoPrintSettings setup;
    std::vector<TAutoPrint> classes;  // in list order

    // The first entry of the class (the one a check decides on and updates); null when none.
    TAutoPrint* Find(const std::string& name);
    const TAutoPrint* Find(const std::string& name) const;
};

// event directory + day + "_autores.cfg"
std::string AutoResConfigPath(const std::string& eventDir, int day);
// Reads the settings and the class list; values out of range fall back to their defaults.
AutoPrintConfig ReadAutoResConfig(const IniFile& ini);
void WriteAutoResConfig(const AutoPrintConfig& config, IniFile& ini);
// A new class list: one active entry per class with its prize count, by short name.
std::vector<TAutoPrint> AutoPrintClasses(Database& db);

// One row of the check's query.
struct AutoRow {
    int number = 0;
    int eday = 0;
    std::string class_;
    std::string firstname, lastname, club;
    int totaltime = -1;
    bool oob = false;
    int resultlevel = 0;
    int status = 9;
    int starttime = -1;
};

// Day mode: the day's rows without non-starters' results, by class. Total mode: the rows of
// days 1..day by class, number and day. Values are bound.
std::vector<AutoRow> QueryAutoRows(Database& db, int day, bool totals);

// One runner of the class being evaluated.
struct TAutoResult {
    std::string name;
    int dayResult = kDidNotStart;  // no row of the day: not started
    int place = -1;
    int total = -1;
    int resultlevel = 0;
    bool oob = false;
    int onCourse = 0;
    int prevTotal = -1;
};

struct ClassEvaluation {
    std::string name;
    int started = 0;
    int finished = 0;
    int safe = -1;                    // safe places: -1 all, 0 none
    std::vector<TAutoResult> runners;  // in print order
};

// Runners of one class from its rows (the rows of one class, in query order).
std::vector<TAutoResult> CollectRunners(const std::vector<AutoRow>& rows, size_t begin, size_t end, int day,
                                        bool totals, int nowHundredths, int zeroTime);
// Counts, sorts, places and safe places of a class.
ClassEvaluation EvaluateClass(std::string name, std::vector<TAutoResult> runners, bool totals);

// The exchange sort of the lists: for i, for j from i, swap when j's value is smaller.
void ExchangeSortBy(std::vector<TAutoResult>& runners, int TAutoResult::*key);
// Places by a value in the current order: the runner's position whenever the value differs
// from the previous placed runner's; -1 for out-of-competition runners, -1 and values above
// 100000000.
std::vector<int> PlacesBy(const std::vector<TAutoResult>& runners, int TAutoResult::*key);

// " ->| " for -1, "na" for 0, else the number.
std::string SafeText(int safe);

// One class on paper.
struct PrintedClass {
    std::string name;
    std::string header;  // after " - <page> - ": class "(" date time "::" s/f/[safe] ")"
    std::vector<std::string> lines;
};

// A check's print job: the classes in order and how to print them.
struct AutoPrintJob {
    std::vector<PrintedClass> classes;
    int fontSize = 16;
    bool pageBreak = true;
    bool landscape = false;
    bool Empty() const { return classes.empty(); }
};

// What a check found for one class; `print` when it goes on paper in this check.
struct ClassCheck {
    std::string name;
    int started = 0, finished = 0, safe = -1;
    bool print = false;
};

struct CheckPlan {
    std::vector<ClassCheck> classes;  // classes with finished runners
    AutoPrintJob job;
    std::vector<std::string> added;  // classes not in the list before (appended, active)
};

struct CheckInput {
    int day = 1;
    LocalDateTime now;
    int zeroTime = 0;  // the day's zero time in 1/100 s
    bool force = false;
    int timeFracLen = 0;
};

// The decision rules for one class: enough new results, a new result after the maximum
// time, "All results", or a forced print.
bool DecidePrint(const TAutoPrint& entry, int finished, const AutoPrintSettings& setup, const LocalDateTime& now,
                 bool force);

// Evaluates every class of the rows and plans the print job; the config is not changed.
CheckPlan PlanCheck(const AutoPrintConfig& config, const std::vector<AutoRow>& rows, const CheckInput& in);
// Stores a check's counts into the config (classes it added included); the printed classes
// get Print = finished and LastPrint = now only when `printed` (the job reached the printer),
// so a class whose page failed stays due.
void ApplyCheck(AutoPrintConfig& config, const CheckPlan& plan, const LocalDateTime& now, bool printed);

// The class list line "%-10.10s s:%4d f:%4d p:%4d %3d/%2d (%s)".
std::string ClassListLine(const TAutoPrint& c);
// The status panel "%4d-%4d=%4d": started, finished, their difference.
std::string CountsLine(const AutoPrintConfig& config);

// Minutes between two date-times (b - a), with their fraction (whole seconds / 60).
double MinutesBetween(const LocalDateTime& a, const LocalDateTime& b);

}  // namespace orv
