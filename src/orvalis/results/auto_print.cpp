// Automatic result printing: settings file, rows, class evaluation, decisions and lines.
#include "orvalis/results/auto_print.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "common/place_text.h"
#include "common/result_arith.h"
#include "common/text_case.h"
#include "common/text_pad.h"
#include "common/time_format.h"
#include "common/utf8.h"
#include "orvalis/db/column_list.h"
#include "orvalis/db/db_date.h"
#include "orvalis/db/statement.h"
#include "orvalis/results/report_rows.h"
#include "orvalis/results/sort_results.h"

namespace orv {
namespace {

constexpr const char* kSetup = "setup";

// An out-of-range value falls back to the default and is not clamped: interval 0 becomes 5, not 1.
int InRange(int v, int lo, int hi, int def) { return v >= lo && v <= hi ? v : def; }

// An empty text or "0" means no stamp, which matches how StampText writes one that is missing.
std::optional<LocalDateTime> ReadStamp(const IniFile& ini, const std::string& section, const char* key) {
    const std::string text = ini.GetString(section, key, "0");
    if (text.empty() || text == "0") return std::nullopt;
    return ParseDateTime(text);
}

std::string StampText(const std::optional<LocalDateTime>& t) { return t ? FormatDateTime(*t) : "0"; }

// Fills a text to a width without cutting it (printf "%-Ns").
std::string PadRight(const std::string& text, int width) {
    // The width is counted in UTF-8 characters, not bytes, so names with accents line up.
    const auto n = static_cast<int>(Utf8Length(text));
    return n >= width ? text : text + Spaces(width - n);
}

// printf "%-N.Ns": cut or filled to exactly N characters.
std::string Fixed(const std::string& text, int width) { return PadText(text, width, false); }

std::string RunnerName(const AutoRow& r) {
    // Example: "Anna BERG (OK Club)". The club part is left out when the club is empty.
    std::string name = r.firstname + " " + Utf8ToUpper(r.lastname);
    if (!r.club.empty()) name += " (" + r.club + ")";
    return name;
}

int DayResultOf(const AutoRow& r) {
    // Status 7 must be tested before the wider > 6 test, or a non-starter would show as having no
    // result.
    if (r.status == 7) return kDidNotStart;
    if (r.status > 6) return kNoResult;
    return r.totaltime;
}

bool ValidTotal(int v) { return v >= 0 && v < kStatusUnit; }

// The lowest total a runner still on course would get if he finished now. For example, prevTotal
// 3000 plus onCourse 1200 gives 4200. Runners with onCourse ≤ 0 do not count, and kNoResult comes
// back when no one is out.
int BestPossible(const std::vector<TAutoResult>& runners) {
    int best = kNoResult;
    for (const TAutoResult& r : runners) {
        if (r.onCourse <= 0) continue;
        // A runner without a valid total before today can only be timed on today's run.
        const int candidate = ValidTotal(r.prevTotal) ? r.prevTotal + r.onCourse : r.onCourse;
        if (candidate > 0 && candidate < best) best = candidate;
    }
    return best;
}

std::string PlaceText(int place) { return PlaceToStr(place, 0, 1); }

// Day mode lists every runner below kDidNotStart with day place, day result and name cut to 45.
// Totals mode lists runners below kNoResult with total place, name cut to 35, "{day result day
// place}" and the total.
std::vector<std::string> ClassLines(const ClassEvaluation& e, bool totals, int fracLen) {
    std::vector<std::string> lines;
    if (!totals) {
        const std::vector<int> places = PlacesBy(e.runners, &TAutoResult::dayResult);
        for (size_t i = 0; i < e.runners.size(); ++i) {
            const TAutoResult& r = e.runners[i];
            if (r.dayResult >= kDidNotStart) continue;
            lines.push_back(PadText(PlaceText(places[i]), 4, true) + " " + PadRight(ResultToStr(r.dayResult, fracLen), 11) +
                            " " + Fixed(r.name, 45) + " ");
        }
        return lines;
    }
    const std::vector<int> places = PlacesBy(e.runners, &TAutoResult::total);
    for (size_t i = 0; i < e.runners.size(); ++i) {
        const TAutoResult& r = e.runners[i];
        if (r.dayResult >= kNoResult) continue;
        // Runners without a day place (-1) get a blank place column.
        const std::string dayPlace = r.place > 0 ? std::to_string(r.place) : std::string();
        lines.push_back(PadText(PlaceText(places[i]), 3, true) + Fixed(r.name, 35) + "{" +
                        PadRight(ResultToStr(r.dayResult, fracLen), 11) + " " + PadText(dayPlace, 3, true) + "} " +
                        ResultToStr(r.total, fracLen));
    }
    return lines;
}

// Whole days since 1970-01-01 from std::chrono times 86400, plus the time of day, so differences
// across midnight or month ends come out right. For example, 23:59:00 to 00:01:00 the next day is
// 120 s.
int64_t SerialSeconds(const LocalDateTime& t) {
    using namespace std::chrono;
    const sys_days d = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)}, day{static_cast<unsigned>(t.day)}};
    return static_cast<int64_t>(d.time_since_epoch().count()) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

const TAutoPrint* AutoPrintConfig::Find(const std::string& name) const {
    for (const TAutoPrint& c : classes)
        if (c.Name == name) return &c;
    return nullptr;
}

TAutoPrint* AutoPrintConfig::Find(const std::string& name) {
    // The const overload does the search (the first entry with that name), and this one casts away
    // const on its result.
    return const_cast<TAutoPrint*>(std::as_const(*this).Find(name));
}

std::string AutoResConfigPath(const std::string& eventDir, int day) {
    // Example: day 3 gives <eventDir>/3_autores.cfg.
    return (std::filesystem::path(eventDir) / (std::to_string(day) + "_autores.cfg")).string();
}

// A bad setup value falls back to its default, a negative printer becomes 0, and a Print below -1
// becomes -1. A count outside 0..10000 reads as 0, so no classes are read. Class sections are
// named "1" to "count".
AutoPrintConfig ReadAutoResConfig(const IniFile& ini) {
    AutoPrintConfig c;
    AutoPrintSettings& s = c.setup;
    s.printer = std::max(0, ini.GetInt(kSetup, "printer", 0));
    s.interval = InRange(ini.GetInt(kSetup, "interval", 5), 1, 99, 5);
    s.minres = InRange(ini.GetInt(kSetup, "minres", 4), 1, 99, 4);
    s.maxtime = InRange(ini.GetInt(kSetup, "maxtime", 5), 1, 99, 5);
    s.daySum = InRange(ini.GetInt(kSetup, "day_sum", 0), 0, 1, 0);
    s.fontsize = InRange(ini.GetInt(kSetup, "fontsize", 16), 10, 99, 16);
    s.allresults = ini.GetBool(kSetup, "allresults", false);
    s.pagebreak = ini.GetBool(kSetup, "pagebreak", true);
    s.landscape = ini.GetBool(kSetup, "landscape", false);
    const int count = InRange(ini.GetInt(kSetup, "count", 0), 0, 10000, 0);
    for (int i = 1; i <= count; ++i) {
        const std::string sec = std::to_string(i);
        TAutoPrint p;
        p.Name = ini.GetString(sec, "Name", "*");
        p.Start = ini.GetInt(sec, "Start", 0);
        p.Finish = ini.GetInt(sec, "Finish", 0);
        p.Print = std::max(-1, ini.GetInt(sec, "Print", 0));
        p.PrisePos = ini.GetInt(sec, "PrisePos", 0);
        p.LastPrint = ReadStamp(ini, sec, "LastPrint");
        p.LastCheck = ReadStamp(ini, sec, "LastCheck");
        p.Active = ini.GetBool(sec, "Active", true);
        c.classes.push_back(std::move(p));
    }
    return c;
}

void WriteAutoResConfig(const AutoPrintConfig& config, IniFile& ini) {
    // Every section is erased first, so class sections beyond the new count from a larger earlier
    // file do not remain.
    for (const std::string& sec : ini.Sections()) ini.EraseSection(sec);
    const AutoPrintSettings& s = config.setup;
    ini.SetInt(kSetup, "printer", s.printer);
    ini.SetInt(kSetup, "interval", s.interval);
    ini.SetInt(kSetup, "minres", s.minres);
    ini.SetInt(kSetup, "maxtime", s.maxtime);
    ini.SetInt(kSetup, "day_sum", s.daySum);
    ini.SetInt(kSetup, "fontsize", s.fontsize);
    ini.SetBool(kSetup, "allresults", s.allresults);
    ini.SetBool(kSetup, "pagebreak", s.pagebreak);
    ini.SetBool(kSetup, "landscape", s.landscape);
    ini.SetInt(kSetup, "count", static_cast<int>(config.classes.size()));
    int i = 1;
    for (const TAutoPrint& p : config.classes) {
        // The sections are numbered from 1 in list order, the same numbering ReadAutoResConfig
        // reads back.
        const std::string sec = std::to_string(i++);
        ini.Set(sec, "Name", p.Name);
        ini.SetInt(sec, "Start", p.Start);
        ini.SetInt(sec, "Finish", p.Finish);
        ini.SetInt(sec, "Print", p.Print);
        ini.SetInt(sec, "PrisePos", p.PrisePos);
        ini.Set(sec, "LastPrint", StampText(p.LastPrint));
        ini.Set(sec, "LastCheck", StampText(p.LastCheck));
        ini.SetBool(sec, "Active", p.Active);
    }
}

// One entry per class with only its name and prizes set; the other fields keep their defaults.
std::vector<TAutoPrint> AutoPrintClasses(Database& db) {
    std::vector<TAutoPrint> out;
    static constexpr ColumnList kCols{"shortname", "prizes"};
    Statement s = db.Prepare("SELECT " + kCols.Sql() + " FROM Class ORDER BY shortname");
    while (s.Step()) {
        TAutoPrint p;
        p.Name = s.Text(kCols["shortname"]);
        p.prizes = s.Int(kCols["prizes"]);
        out.push_back(std::move(p));
    }
    return out;
}

// In totals mode every day up to `day` is fetched, ordered by class, number and day, so that
// CollectRunners can fold one runner's days into one entry. In day mode non-starters are left out
// and the rows are ordered only by class. A null totaltime becomes -1, a null starttime becomes
// -1, and a null status becomes 9, which DayResultOf reads as no result.
std::vector<AutoRow> QueryAutoRows(Database& db, int day, bool totals) {
    static constexpr ColumnList kCols{"v.number", "r.eday", "v.class", "v.firstname", "v.lastname", "v.club",
                                      "r.totaltime", "r.oob", "v.resultlevel", "r.status", "r.starttime"};
    const std::string select = "SELECT " + kCols.Sql() + " FROM Result r INNER JOIN Runner v ON (r.runner_id=v.id) ";
    Statement s = db.Prepare(totals ? select + "WHERE r.eday<=:day ORDER BY v.\"class\", v.number, r.eday"
                                    : select + "WHERE r.eday=:day AND r.totaltime<>:dns ORDER BY v.\"class\"");
    s.Bind(":day", day);
    if (!totals) s.Bind(":dns", kDidNotStart);
    std::vector<AutoRow> rows;
    while (s.Step()) {
        AutoRow r;
        r.number = s.Int(kCols["number"]);
        r.eday = s.Int(kCols["eday"]);
        r.class_ = s.Text(kCols["class"]);
        r.firstname = s.Text(kCols["firstname"]);
        r.lastname = s.Text(kCols["lastname"]);
        r.club = s.Text(kCols["club"]);
        r.totaltime = s.IntOr(kCols["totaltime"], -1);
        r.oob = s.Bool(kCols["oob"]);
        r.resultlevel = s.Int(kCols["resultlevel"]);
        r.status = s.IntOr(kCols["status"], 9);
        r.starttime = s.IntOr(kCols["starttime"], -1);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Builds the runners of rows[begin, end), which are one class. In totals mode a day-1 row starts a
// new entry and a later-day row is added to the entry before it.
std::vector<TAutoResult> CollectRunners(const std::vector<AutoRow>& rows, size_t begin, size_t end, int day,
                                        bool totals, int nowHundredths, int zeroTime) {
    std::vector<TAutoResult> runners;
    for (size_t i = begin; i < end; ++i) {
        const AutoRow& row = rows[i];
        if (totals && row.eday != 1 && !runners.empty()) {
            TAutoResult& r = runners.back();
            // When today has no time yet, prevTotal keeps the total before today, or kNoResult
            // when that total is -1. BestPossible builds on this value.
            if (row.eday == day && row.totaltime == -1) r.prevTotal = r.total != -1 ? r.total : kNoResult;
            AddDayTotal(r.total, row.totaltime);
            if (row.totaltime != -1) r.prevTotal = r.total;
        } else {
            TAutoResult r;
            r.name = RunnerName(row);
            r.total = row.totaltime;
            r.resultlevel = row.resultlevel;
            r.oob = row.oob;
            r.prevTotal = r.total;
            runners.push_back(std::move(r));
        }
        if (row.eday == day) {
            TAutoResult& r = runners.back();
            r.dayResult = DayResultOf(row);
            // Time out so far, in hundredths, for a runner with no result and a real start. For
            // example, now 3960000 minus zero 3600000 minus start 120000 gives 240000 (40 min).
            r.onCourse = r.dayResult == kNoResult && row.starttime >= 0 && row.starttime < kDidNotStart
                             ? nowHundredths - zeroTime - row.starttime
                             : 0;
        }
    }
    return runners;
}

// Puts the runners in the order ExchangeSortOrder gives for the key, widened to 64 bits. The
// elements are moved, not copied.
void ExchangeSortBy(std::vector<TAutoResult>& runners, int TAutoResult::*key) {
    std::vector<int64_t> keys;
    keys.reserve(runners.size());
    for (const TAutoResult& r : runners) keys.push_back(r.*key);
    std::vector<TAutoResult> sorted;
    sorted.reserve(runners.size());
    for (int i : ExchangeSortOrder(std::move(keys))) sorted.push_back(std::move(runners[static_cast<size_t>(i)]));
    runners = std::move(sorted);
}

// Places follow positions in the already sorted list. Equal values share a place, and the next
// different value takes its index + 1, giving 1, 2, 2, 4. Out-of-competition runners, values above
// kStatusUnit and -1 get place -1 and leave `previous` unchanged.
std::vector<int> PlacesBy(const std::vector<TAutoResult>& runners, int TAutoResult::*key) {
    std::vector<int> places(runners.size(), -1);
    int f = 1;
    int previous = -1;
    for (size_t i = 0; i < runners.size(); ++i) {
        const TAutoResult& r = runners[i];
        const int v = r.*key;
        if (r.oob || v > kStatusUnit || v == -1) continue;
        if (v != previous) f = static_cast<int>(i) + 1;
        previous = v;
        places[i] = f;
    }
    return places;
}

// started counts results below kDidNotStart plus runners still without one, and finished counts
// valid results. A class with no finisher is returned unsorted.
ClassEvaluation EvaluateClass(std::string name, std::vector<TAutoResult> runners, bool totals) {
    ClassEvaluation e;
    e.name = std::move(name);
    for (const TAutoResult& r : runners) {
        if (r.dayResult < kDidNotStart || r.dayResult == kNoResult) ++e.started;
        if (r.dayResult >= 0 && r.dayResult < kDidNotStart) ++e.finished;
    }
    if (e.finished == 0) {
        e.runners = std::move(runners);
        return e;
    }
    ExchangeSortBy(runners, &TAutoResult::dayResult);
    const std::vector<int> places = PlacesBy(runners, &TAutoResult::dayResult);
    for (size_t i = 0; i < runners.size(); ++i) runners[i].place = places[i];
    const int best = BestPossible(runners);
    if (totals) ExchangeSortBy(runners, &TAutoResult::total);
    e.safe = -1;
    // safe is the index of the first runner whose total could still be beaten by a runner out on
    // course. For example, totals 3500, 4000, 4600 with best 4200 give 2, so the top two places
    // are decided. It is -1 when none can be beaten.
    for (size_t i = 0; i < runners.size(); ++i) {
        if (ValidTotal(runners[i].total) && runners[i].total > best) {
            e.safe = static_cast<int>(i);
            break;
        }
    }
    e.runners = std::move(runners);
    return e;
}

std::string SafeText(int safe) {
    // -1 shows " ->| ", 0 shows "na", and any other value shows the number itself.
    if (safe == -1) return " ->| ";
    if (safe == 0) return "na";
    return std::to_string(safe);
}

double MinutesBetween(const LocalDateTime& a, const LocalDateTime& b) {
    return static_cast<double>(SerialSeconds(b) - SerialSeconds(a)) / 60.0;
}

// Print holds the finisher count at the last print. The class prints when more than minres new
// finishers have come in; or when there was no last print, or it is more than maxtime minutes old,
// and at least one new finisher has come; otherwise only when allresults is set. Each case also
// needs Active. For example, with Print 10 and minres 4, 15 finishers print, while 12 print only
// once maxtime has passed.
bool DecidePrint(const TAutoPrint& entry, int finished, const AutoPrintSettings& setup, const LocalDateTime& now,
                 bool force) {
    bool print = false;
    if (finished > entry.Print + setup.minres)
        print = entry.Active;
    else if ((!entry.LastPrint || MinutesBetween(*entry.LastPrint, now) > setup.maxtime) && finished > entry.Print)
        print = entry.Active;
    else
        print = entry.Active && setup.allresults;
    // force prints an entry never printed (Print -1) even when it is not active.
    if (entry.Print == -1 && force) print = true;
    return print;
}

// The rows must come grouped by class, since each class is taken as one unbroken run of rows. The
// current time is counted in hundredths of the day, matching start and zero times. Classes with no
// finisher are left out of the plan entirely.
CheckPlan PlanCheck(const AutoPrintConfig& config, const std::vector<AutoRow>& rows, const CheckInput& in) {
    CheckPlan plan;
    const bool totals = config.setup.daySum == 1;
    plan.job.fontSize = config.setup.fontsize;
    plan.job.pageBreak = config.setup.pagebreak;
    plan.job.landscape = config.setup.landscape;
    const int now = in.now.hour * kHundredthsPerHour + in.now.minute * kHundredthsPerMinute +
                    in.now.second * kHundredthsPerSecond;
    const std::string stamp = FormatDateTime(in.now);
    size_t begin = 0;
    while (begin < rows.size()) {
        size_t end = begin;
        while (end < rows.size() && rows[end].class_ == rows[begin].class_) ++end;
        const std::string& name = rows[begin].class_;
        ClassEvaluation e =
            EvaluateClass(name, CollectRunners(rows, begin, end, in.day, totals, now, in.zeroTime), totals);
        begin = end;
        if (e.finished == 0) continue;
        const TAutoPrint* entry = config.Find(name);
        // fresh lives only through this pass of the loop, and entry is not used after it.
        TAutoPrint fresh;  // a class the list did not know yet takes part as a new entry
        if (!entry) {
            fresh.Name = name;
            entry = &fresh;
            plan.added.push_back(name);
        }
        ClassCheck check{name, e.started, e.finished, e.safe, false};
        check.print = DecidePrint(*entry, e.finished, config.setup, in.now, in.force);
        if (check.print) {
            PrintedClass pc;
            pc.name = name;
            // Example: "H21(<stamp>::12/9/[2])" gives started 12, finished 9 and safe 2.
            pc.header = name + "(" + stamp + "::" + std::to_string(e.started) + "/" + std::to_string(e.finished) + "/[" +
                        SafeText(e.safe) + "])";
            pc.lines = ClassLines(e, totals, in.timeFracLen);
            plan.job.classes.push_back(std::move(pc));
        }
        plan.classes.push_back(std::move(check));
    }
    return plan;
}

// New classes are appended first so the Find below finds them. Print and LastPrint move on only if
// the class was planned and the print happened, so an unprinted class is taken up again at the
// next check.
void ApplyCheck(AutoPrintConfig& config, const CheckPlan& plan, const LocalDateTime& now, bool printed) {
    for (const std::string& name : plan.added) {
        if (config.Find(name)) continue;
        TAutoPrint p;
        p.Name = name;
        config.classes.push_back(std::move(p));
    }
    for (const ClassCheck& c : plan.classes) {
        TAutoPrint* entry = config.Find(c.name);
        if (!entry) continue;
        entry->Start = c.started;
        entry->Finish = c.finished;
        entry->LastCheck = now;
        entry->PrisePos = c.safe;
        if (c.print && printed) {
            entry->Print = c.finished;
            entry->LastPrint = now;
        }
    }
}

std::string ClassListLine(const TAutoPrint& c) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " s:%4d f:%4d p:%4d %3d/%2d (%s)", c.Start, c.Finish, c.Print, c.PrisePos, c.prizes,
                  c.LastPrint ? FormatDateTime(*c.LastPrint).c_str() : "");
    return Fixed(c.Name, 10) + buf;
}

// Shows the started and finished sums over all classes and, after "=", how many are still out.
std::string CountsLine(const AutoPrintConfig& config) {
    int started = 0, finished = 0;
    for (const TAutoPrint& c : config.classes) {
        started += c.Start;
        finished += c.Finish;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4d-%4d=%4d", started, finished, started - finished);
    return buf;
}

}  // namespace orv
