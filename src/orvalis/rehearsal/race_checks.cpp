// The checks of a rehearsal's outputs.
#include "orvalis/rehearsal/race_checks.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "orvalis/db/column_list.h"
#include "orvalis/db/database.h"
#include "orvalis/db/statement.h"
#include "orvalis/rehearsal/child_process.h"

namespace fs = std::filesystem;

namespace orv::rehearsal {

namespace {

// CheckIofSchema and CheckAutoprint compare against this to tell a tool that is absent, which
// gives "not checked", from one that ran and failed, which gives a difference.
constexpr int kMissingTool = 127;  // the exit status of a program that could not be run

// Holds a tool's exit status as ChildProcess::Wait returns it, and its output lines joined back
// into one text.
struct ToolResult {
    int status = -1;
    std::string output;
};

// Starts the program, waits at most timeoutMs (by default 600000 ms, ten minutes) and re-adds a
// "\n" after each collected line, so FirstLines and the readers can split the text again.
ToolResult RunTool(const std::vector<std::string>& argv, int timeoutMs = 600000) {
    ChildProcess p;
    p.Start(argv);
    std::vector<std::string> lines;
    ToolResult r;
    r.status = p.Wait(timeoutMs, &lines);
    for (const std::string& l : lines) r.output += l + "\n";
    return r;
}

// Reads the file in binary mode, so no line ends are translated. A file that cannot be opened
// inserts nothing and gives an empty string.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the argv for orvalis-cli from binDir. "--program-dir" is added after the subcommand's own
// arguments, and only when a program directory is set.
std::vector<std::string> OrvalisCli(const CheckContext& c, std::vector<std::string> args) {
    std::vector<std::string> argv = {(fs::path(c.options.binDir) / "orvalis-cli").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!c.options.programDir.empty()) {
        argv.push_back("--program-dir");
        argv.push_back(c.options.programDir);
    }
    return argv;
}

// Joins at most n lines with " | " so a tool's output fits in a one-line difference. For example,
// "a\nb\nc\nd" with n = 3 gives "a | b | c", and empty text gives "".
std::string FirstLines(const std::string& text, size_t n) {
    std::istringstream in(text);
    std::string line, out;
    for (size_t i = 0; i < n && std::getline(in, line); ++i) out += (i ? " | " : "") + line;
    return out;
}

// The text inside the first element named tag (with or without attributes).
std::string Inner(const std::string& block, const std::string& tag) {
    // The opening is searched without its '>' so that elements with attributes also match.
    const std::string open = "<" + tag, close = "</" + tag + ">";
    for (size_t a = block.find(open); a != std::string::npos; a = block.find(open, a + 1)) {
        const size_t after = a + open.size();
        // Only '>' or a space may follow the name. This keeps Inner(block, "Class") from taking
        // the "<ClassResult>" that starts every block ReadIofResults passes. A self-closing
        // "<Tag/>" is also skipped.
        if (after >= block.size() || (block[after] != '>' && block[after] != ' ')) continue;
        const size_t start = block.find('>', after);
        const size_t b = block.find(close, start);
        // An opening tag with no '>' or no closing tag gives "" rather than a partial text. With
        // nested elements of the same name, the text ends at the first closing tag.
        if (start == std::string::npos || b == std::string::npos) return "";
        return block.substr(start + 1, b - start - 1);
    }
    return "";
}

// Erases each element named tag from its opening through its closing tag. ReadIofResults uses this
// so that Inner finds the person's own Time, Status and Position, not those inside SplitTime or
// OverallResult blocks.
std::string WithoutBlocks(std::string text, const std::string& tag) {
    const std::string open = "<" + tag, close = "</" + tag + ">";
    // The search restarts at a, not a + 1, because the erase shifts the following text into that
    // place. An opening tag without a closing tag ends the loop and leaves the rest as it is.
    for (size_t a = text.find(open); a != std::string::npos; a = text.find(open, a)) {
        const size_t b = text.find(close, a);
        if (b == std::string::npos) break;
        text.erase(a, b + close.size() - a);
    }
    return text;
}

// Turns an IOF result status into the short word the other outputs show, for example
// "MissingPunch" into "MP". A status not in the table passes through unchanged, and "Inactive"
// becomes "NA", which IofRow then clears.
std::string IofWord(const std::string& status) {
    static const std::map<std::string, std::string> words = {
        {"OK", "OK"},          {"MissingPunch", "MP"}, {"Disqualified", "DQ"}, {"DidNotFinish", "DNF"},
        {"OverTime", "OT"},    {"DidNotStart", "DNS"}, {"NotCompeting", "OOB"}, {"Inactive", "NA"}};
    const auto it = words.find(status);
    return it == words.end() ? status : it->second;
}

}  // namespace

// Walks plan.reads, expected.answers and run.readouts by the same index, so all three must be
// equally long and in the same order. Only the first mismatch of each read is reported: no answer,
// then the wrong kind of answer, then the error text, then the start number.
OutputCheck CheckStationAnswers(const CheckContext& c) {
    OutputCheck k;
    k.name = "station answers";
    for (size_t i = 0; i < c.plan.reads.size(); ++i) {
        const CardRead& card = c.plan.reads[i];
        const ExpectedAnswer& want = c.expected.answers[i];
        const Readout& got = c.run.readouts[i];
        ++k.compared;
        // A card read twice gets " (read again)", so its two answers can be told apart in the
        // messages.
        const std::string what = "card " + std::to_string(card.chip) + (card.reread ? " (read again)" : "");
        if (!got.answer) {
            k.Differ(what + ": no answer");
        } else if (got.answer->result != want.result) {
            k.Differ(what + ": answered " + (got.answer->result ? "with a result" : "\"" + got.answer->error + "\"") +
                     ", expected " + (want.result ? "a result" : "\"" + want.error + "\""));
        } else if (!want.result && got.answer->error != want.error) {
            k.Differ(what + ": answered \"" + got.answer->error + "\", expected \"" + want.error + "\"");
        } else if (want.result && got.answer->number != card.runnerNumber) {
            k.Differ(what + ": answered for nr " + std::to_string(got.answer->number) + ", expected nr " +
                     std::to_string(card.runnerNumber));
        }
    }
    k.note = std::to_string(k.compared) + " cards";
    return k;
}

// Reads the result table of eventDir/results.abs for race c.options.race and joins runner to get
// start numbers. Each number keeps the values of its last stepped row, because the map entry is
// overwritten.
OutputCheck CheckStoredResults(const CheckContext& c) {
    OutputCheck k;
    k.name = "stored results";
    Database db((fs::path(c.options.eventDir) / "results.abs").string());
    // Sql() and the name lookups come from one ColumnList, so the SELECT and the column indexes
    // read below stay in step.
    static constexpr ColumnList kCols{"v.number", "r.status", "r.time", "r.penalty"};
    Statement q = db.Prepare("SELECT " + kCols.Sql() + " FROM result r JOIN runner v ON r.runner_id = v.id WHERE r.eday = ?1");
    q.Bind(1, c.options.race);
    // Values of status, time and penalty, with the fallbacks 9, -1 and 0 passed to Int64Or.
    std::map<int, std::vector<int64_t>> rows;
    while (q.Step())
        rows[q.Int(kCols["number"])] = {q.Int64Or(kCols["status"], 9), q.Int64Or(kCols["time"], -1),
                                        q.Int64Or(kCols["penalty"], 0)};
    // Only expected runners are checked. Result rows for numbers outside c.expected.runners are
    // not reported.
    for (const auto& [n, e] : c.expected.runners) {
        const auto it = rows.find(n);
        ++k.compared;
        if (it == rows.end()) {
            k.Differ("nr " + std::to_string(n) + ": no result row");
            continue;
        }
        const int64_t status = it->second[0], time = it->second[1], penalty = it->second[2];
        const std::string got = "status " + std::to_string(status) + " time " + std::to_string(time) + " penalty " +
                                std::to_string(penalty);
        const std::string want = "status " + std::to_string(e.status) + " time " + std::to_string(e.time) +
                                 " penalty " + std::to_string(e.penalty);
        // Here a status from 0 to 6 counts as one with a result. The status fallback 9 lies
        // outside that range, so a row without a status passes for a runner expected to have none.
        if (!e.HasResult()) {
            // Never read (or nothing the server could store): no status with a result may appear.
            if (status >= 0 && status <= 6) k.Differ("nr " + std::to_string(n) + ": " + got + ", expected no result");
            continue;
        }
        // Status, time and penalty are compared together. The message shows all three as stored
        // and as expected, for example "status 0 time 361200 penalty 0".
        if (status != e.status || time != e.time || penalty != e.penalty)
            k.Differ("nr " + std::to_string(n) + ": " + got + ", expected " + want);
    }
    k.note = std::to_string(k.compared) + " runners";
    return k;
}

namespace {

// A split cell as the list must show it: the time and the place cut to the digits the list keeps.
std::string CellText(const ExpectedSplit& e, int placeDigits) {
    // "-()" matches how CompareSplits joins a "-" cell from ReadSplitCells, whose place is empty.
    if (e.time < 0) return "-()";
    // The place is cut to the list's place width. With placeDigits 2, place 123 shows as "12". A
    // place of 0 or less shows as "()" after the time.
    const std::string place = e.place > 0 ? std::to_string(e.place).substr(0, static_cast<size_t>(placeDigits)) : "";
    return SecondsText(e.time) + "(" + place + ")";
}

// Every split cell of every runner with a result: the time from the start and the place at that control.
void CompareSplits(const CheckContext& c, const std::map<std::string, std::vector<SplitCell>>& seen, OutputCheck& k) {
    // Runners without an expected result, or with no row in the list, are skipped. CompareList
    // reports the missing rows themselves.
    size_t runners = 0, cells = 0;
    for (const auto& [n, e] : c.expected.runners) {
        const auto row = seen.find(std::to_string(n));
        if (!e.HasResult() || row == seen.end()) continue;  // a row missing is a difference of the list itself
        ++runners;
        const std::vector<SplitCell>& got = row->second;
        // Compares cell by cell up to the longer of the two lists, with "none" for the side that
        // has run out. For example, 3 expected splits against 2 shown gives split 3 "none".
        for (size_t i = 0; i < std::max(got.size(), e.splits.size()); ++i) {
            const std::string want = i < e.splits.size() ? CellText(e.splits[i], c.splitPlaceDigits) : "none";
            const std::string shown = i < got.size() ? got[i].time + "(" + got[i].place + ")" : "none";
            ++cells;
            if (shown != want) {
                k.Differ("nr " + std::to_string(n) + " (" + e.className + "): split " + std::to_string(i + 1) + " \"" +
                         shown + "\", expected \"" + want + "\"");
                // Stops at a runner's first differing cell, so one shifted cell does not produce a
                // difference for every cell after it. The differing cell is still counted.
                break;
            }
        }
    }
    // Appends to the note, so CheckList must set its note before calling this.
    k.note += ", " + std::to_string(cells) + " split times and places of " + std::to_string(runners) + " runners";
}

}  // namespace

// CheckEverything passes "results", "splits" and "total", each producing its own file
// _results0/1/2.htm. The columns are fixed so ReadListHtml and ReadSplitCells can find them. Only
// the split list gets the Splits column.
OutputCheck CheckList(const CheckContext& c, const std::string& kind) {
    OutputCheck k;
    k.name = kind == "results" ? "day list" : kind == "splits" ? "split list" : "total list";
    std::vector<std::string> args = {"report", kind, c.options.eventDir, "--race", std::to_string(c.options.race),
                                     "--all-classes", "--columns", kind == "splits" ? "Pos.,Nr,Result,Splits" : "Pos.,Nr,Result"};
    // The total list is asked for all results, and rules.noResultAllowed lets it hold runners
    // without one.
    if (kind == "total") args.push_back("--all-results");
    const ToolResult r = RunTool(OrvalisCli(c, args));
    // A report that fails gives a single difference and no comparison.
    if (r.status != 0) {
        k.Differ("orvalis-cli report " + kind + " failed: " + FirstLines(r.output, 3));
        return k;
    }
    const char* file = kind == "results" ? "_results0.htm" : kind == "splits" ? "_results1.htm" : "_results2.htm";
    const std::string html = ReadWhole(fs::path(c.options.eventDir) / "results" / file);
    ListRules rules;
    rules.noResultAllowed = kind == "total";
    // CompareList returns a new check that replaces k. The note is set after it, and the split
    // comparison adds to that note.
    k = CompareList(k.name, c.expected, ReadListHtml(html), rules);
    k.note = std::string("results/") + file;
    if (kind == "splits") CompareSplits(c, ReadSplitCells(html), k);
    return k;
}

// Rows of every class answer are pooled and compared as one list. A class whose body
// ReadApiResults rejects adds no rows, so its runners show up as missing in the comparison.
OutputCheck CheckLiveAnswers(const CheckContext& c) {
    OutputCheck k;
    k.name = "/api/results";
    std::vector<SeenRow> rows;
    std::vector<std::string> broken;
    for (const auto& [cls, body] : c.run.liveAnswers) {
        const auto r = ReadApiResults(body);
        if (!r) {
            broken.push_back(cls);
            continue;
        }
        rows.insert(rows.end(), r->begin(), r->end());
    }
    k = CompareList(k.name, c.expected, rows, ListRules{});
    // The broken classes are added after CompareList, because that call replaces k and would drop
    // anything recorded before it.
    for (const std::string& cls : broken) k.Differ(cls + ": no valid answer from /api/results");
    k.note = std::to_string(c.run.liveAnswers.size()) + " classes";
    return k;
}

OutputCheck CheckLiveStream(const CheckContext& c) {
    OutputCheck k;
    k.name = "live stream";
    std::map<int, const StreamEvent*> last;
    // Later events overwrite earlier ones, so each number keeps its last event in stream order.
    // The pointers point into c.run.stream and stay valid while c does.
    for (const TimedEvent& t : c.run.stream) last[t.event.number] = &t.event;
    for (const auto& [n, e] : c.expected.runners) {
        const auto it = last.find(n);
        // A runner without an expected result is not counted as compared. It is flagged only when
        // its last event carries a runner entry with a result other than "" or "NA".
        if (!e.HasResult()) {
            if (it != last.end() && it->second->hasRunner && !it->second->runner.result.empty() &&
                it->second->runner.result != "NA")
                k.Differ("nr " + std::to_string(n) + ": an event with result \"" + it->second->runner.result +
                         "\", expected none");
            continue;
        }
        ++k.compared;
        if (it == last.end()) {
            k.Differ("nr " + std::to_string(n) + ": no event, expected result \"" + e.ResultKey() + "\"");
        } else if (!it->second->hasRunner) {
            k.Differ("nr " + std::to_string(n) + ": the last event has no runner entry, expected result \"" +
                     e.ResultKey() + "\"");
        } else if (it->second->runner.result != e.ResultKey()) {
            k.Differ("nr " + std::to_string(n) + ": the last event says \"" + it->second->runner.result +
                     "\", expected \"" + e.ResultKey() + "\"");
        }
    }
    k.note = std::to_string(c.run.stream.size()) + " events";
    return k;
}

// Applies class changes (for a number changed twice, the later change wins), then sorts by start
// number. Each class therefore lists its numbers in ascending order. For example, starters 12 in
// M21 and 5 in W21, with 12 moved to W21, give W21: 5, 12.
ClassLists ListedByClass(const std::vector<Starter>& starters, const std::vector<ClassChange>& changes) {
    std::map<int, std::string> moved;
    for (const ClassChange& m : changes) moved[m.number] = m.toClass;
    std::vector<std::pair<int, std::string>> byNumber;
    for (const Starter& s : starters) {
        const auto m = moved.find(s.number);
        byNumber.emplace_back(s.number, m == moved.end() ? s.className : m->second);
    }
    // The stable sort keeps starters with the same number in their input order.
    std::stable_sort(byNumber.begin(), byNumber.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ClassLists out;
    for (const auto& [number, cls] : byNumber) out[cls].push_back(number);
    return out;
}

namespace {

// The start numbers a board of the class holds.
std::vector<int> HeldBy(const CheckContext& c, const std::string& cls) {
    // With c.listed, the class's list is used, and an unknown class holds nothing. Otherwise the
    // expected runners of the class are taken in the order c.expected.runners iterates them.
    // Either list is cut to kBoardRunners.
    std::vector<int> out;
    if (c.listed) {
        if (const auto it = c.listed->find(cls); it != c.listed->end()) out = it->second;
    } else {
        for (const auto& [n, e] : c.expected.runners)
            if (e.className == cls) out.push_back(n);
    }
    if (out.size() > kBoardRunners) out.resize(kBoardRunners);
    return out;
}

}  // namespace

// Maps each number a board holds to its class and expected name. A number without an expected
// entry is left out. If two boards hold one number, the later class wins.
std::map<int, std::pair<std::string, std::string>> BoardRunners(const CheckContext& c) {
    std::map<int, std::pair<std::string, std::string>> out;
    for (const auto& [cls, text] : c.run.boards)
        for (int n : HeldBy(c, cls))
            if (const auto e = c.expected.runners.find(n); e != c.expected.runners.end())
                out[n] = {cls, e->second.name};
    return out;
}

OutputCheck CheckBoards(const CheckContext& c) {
    std::vector<SeenRow> rows;
    std::vector<int> held;
    std::string cut;  // classes bigger than a board
    // A class counts as cut only when c.listed knows it, because otherwise all equals the
    // already-cut size. For example, a listed class of 57 with 20 held adds "M21 57" to the note.
    for (const auto& [cls, text] : c.run.boards) {
        const std::vector<SeenRow> r = ReadBoardResults(text, cls);
        rows.insert(rows.end(), r.begin(), r.end());
        const std::vector<int> mine = HeldBy(c, cls);
        held.insert(held.end(), mine.begin(), mine.end());
        const size_t all = c.listed && c.listed->count(cls) ? c.listed->at(cls).size() : mine.size();
        if (all > mine.size()) cut += (cut.empty() ? "" : ", ") + cls + " " + std::to_string(all);
    }
    // Boards show only the classes they follow, and of a big class its first runners, placed among themselves.
    const Expectation shown = c.expected.Among(held);
    ListRules rules;
    // Board rows are keyed by runner name, as ReadBoardResults gives them, not by start number.
    rules.key = KeyKind::Name;
    OutputCheck k = CompareList("speaker boards", shown, rows, rules);
    k.note = std::to_string(c.run.boards.size()) + " boards";
    if (!cut.empty())
        k.note += "; a board holds the first " + std::to_string(kBoardRunners) + " runners by start number of: " + cut;
    return k;
}

// Scans each ClassResult block in turn and takes the class name from Class/ShortName. Each
// PersonResult yields one entry, with fields in the order of IofPersonResult. A ClassResult
// without its closing tag runs to the end of the text and ends the scan.
std::vector<IofPersonResult> ReadIofResults(const std::string& xml) {
    std::vector<IofPersonResult> out;
    size_t pos = 0;
    for (;;) {
        const size_t cls = xml.find("<ClassResult>", pos);
        if (cls == std::string::npos) break;
        const size_t clsEnd = xml.find("</ClassResult>", cls);
        const std::string block = xml.substr(cls, clsEnd == std::string::npos ? std::string::npos : clsEnd - cls);
        const std::string className = Inner(Inner(block, "Class"), "ShortName");
        for (size_t p = block.find("<PersonResult>"); p != std::string::npos; p = block.find("<PersonResult>", p + 1)) {
            const size_t e = block.find("</PersonResult>", p);
            // Split times are dropped first, so the Time and Status found below belong to the
            // whole result.
            const std::string result = WithoutBlocks(Inner(block.substr(p, e - p), "Result"), "SplitTime");
            const std::string overall = Inner(result, "OverallResult");
            // The race's own fields are read from the result with OverallResult removed.
            // hasOverall is set when an OverallResult with content exists.
            const std::string race = WithoutBlocks(result, "OverallResult");
            out.push_back({className, Inner(race, "BibNumber"), Inner(race, "Position"), Inner(race, "Status"),
                           Inner(race, "Time"), !overall.empty(), Inner(overall, "Position"), Inner(overall, "Status"),
                           Inner(overall, "Time")});
        }
        pos = clsEnd == std::string::npos ? xml.size() : clsEnd;
    }
    return out;
}

namespace {

// Keys the row by bib. An "OK" status takes the IOF time in seconds, scaled by 100 for
// SecondsText: "2535.5" gives 253550. Other statuses become their short word, and "NA" is cleared
// to no result.
SeenRow IofRow(const IofPersonResult& p, const std::string& position, const std::string& status,
               const std::string& time) {
    SeenRow row;
    row.key = p.bib;
    row.className = p.className;
    row.place = position;
    row.result = status == "OK" ? SecondsText(static_cast<int32_t>(std::atof(time.c_str()) * 100)) : IofWord(status);
    if (row.result == "NA") row.result.clear();
    return row;
}

}  // namespace

OutputCheck CheckIofExport(const CheckContext& c) {
    OutputCheck k;
    k.name = "IOF XML export";
    const std::string file = (fs::path(c.options.workDir) / "results_iof3.xml").string();
    // Writes the export to workDir/results_iof3.xml, the file CheckIofSchema then validates.
    const ToolResult r = RunTool(OrvalisCli(c, {"export", "iof", c.options.eventDir, file, "--race",
                                                std::to_string(c.options.race), "--all-classes", "--iof", "3"}));
    if (r.status != 0) {
        k.Differ("orvalis-cli export iof failed: " + FirstLines(r.output, 3));
        return k;
    }
    std::vector<SeenRow> rows, overall;
    bool hasOverall = false;
    for (const IofPersonResult& p : ReadIofResults(ReadWhole(file))) {
        rows.push_back(IofRow(p, p.position, p.status, p.time));
        // Every person gets an overall row, which is empty where the export has no OverallResult.
        // These rows are only compared when hasOverall is set.
        overall.push_back(IofRow(p, p.overallPosition, p.overallStatus, p.overallTime));
        hasOverall = hasOverall || p.hasOverall;
    }
    ListRules rules;
    rules.noResultAllowed = true;
    OutputCheck list = CompareList(k.name, c.expected, rows, rules);
    // Over a one-race event the overall result is the race's result.
    if (hasOverall && c.options.race == 1) {
        const OutputCheck o = CompareList("overall", c.expected, overall, rules);
        for (const std::string& d : o.differences) list.Differ("overall: " + d);
        // o may have counted more differences than it lists in o.differences. That excess is added
        // here, beside the listed ones passed through Differ.
        list.differenceCount += o.differenceCount - o.differences.size();
    }
    for (const std::string& d : k.differences) list.Differ(d);
    list.note = fs::path(file).filename().string();
    return list;
}

// Relies on CheckIofExport having written the file first. A missing schema, a missing file or a
// missing xmllint each give "not checked", not a difference.
OutputCheck CheckIofSchema(const CheckContext& c) {
    OutputCheck k;
    k.name = "IOF XML schema";
    const std::string file = (fs::path(c.options.workDir) / "results_iof3.xml").string();
    if (c.iofSchema.empty()) {
        k.NotChecked("no IOF.xsd found beside the programs or in a shared/iof folder above them; give --iof-schema");
        return k;
    }
    if (!fs::exists(file)) {
        k.NotChecked("no export to validate");
        return k;
    }
    const ToolResult v = RunTool({"xmllint", "--noout", "--schema", c.iofSchema, file});
    if (v.status == kMissingTool) {
        k.NotChecked("xmllint could not be run");
        return k;
    }
    // Any other non-zero status of xmllint is reported with its first three output lines.
    if (v.status != 0) k.Differ("not valid: " + FirstLines(v.output, 3));
    k.note = fs::path(file).filename().string() + " against " + c.iofSchema;
    return k;
}

// Counts expected tickets from the actual readouts, one for each read answered with a result, and
// compares them with the PDF files found per card in the ticket folders.
OutputCheck CheckTickets(const CheckContext& c) {
    OutputCheck k;
    k.name = "tickets";
    if (c.run.ticketDirs.empty()) {
        k.NotChecked("tickets not printed to PDF files");
        return k;
    }
    std::map<int32_t, int> want, got;
    std::map<int32_t, int> runnerOf;  // card -> start number
    for (size_t i = 0; i < c.plan.reads.size(); ++i)
        if (c.run.readouts[i].answer && c.run.readouts[i].answer->result) {
            ++want[c.plan.reads[i].chip];
            runnerOf[c.plan.reads[i].chip] = c.plan.reads[i].runnerNumber;
        }
    std::vector<std::pair<int32_t, fs::path>> files;
    for (const std::string& dir : c.run.ticketDirs) {
        std::error_code ec;
        // An unreadable folder sets ec and yields no files, rather than throwing.
        for (const auto& f : fs::directory_iterator(dir, ec)) {
            const std::string name = f.path().filename().string();
            if (f.path().extension() != ".pdf") continue;
            // The card number lies between the first and last '_' of the file name, so
            // "x_12345_1.pdf" gives card 12345. A name with fewer than two '_' is skipped. Text
            // that is not a number gives card 0.
            const size_t a = name.find('_'), b = name.rfind('_');
            if (a == std::string::npos || b <= a) continue;
            const auto card = static_cast<int32_t>(std::atol(name.substr(a + 1, b - a - 1).c_str()));
            ++got[card];
            files.emplace_back(card, f.path());
        }
    }
    std::set<int32_t> cards;
    for (const auto& [card, n] : want) cards.insert(card);
    for (const auto& [card, n] : got) cards.insert(card);
    for (int32_t card : cards) {
        ++k.compared;
        // operator[] yields 0 for the side that has no entry for the card. A card with tickets but
        // no result answer therefore reads "expected 0".
        if (want[card] != got[card])
            k.Differ("card " + std::to_string(card) + ": " + std::to_string(got[card]) + " ticket(s), expected " +
                     std::to_string(want[card]));
    }
    // What a ticket says: the runner's name and his result as the readout gave it. At most 400 tickets are read.
    std::sort(files.begin(), files.end());
    // Files are sorted by card, then by path, and sampled with an even step. With 800 files the
    // step is 2, so every second file is read.
    const size_t step = std::max<size_t>(1, files.size() / 400);
    size_t read = 0;
    for (size_t i = 0; i < files.size(); i += step) {
        const auto who = runnerOf.find(files[i].first);
        // Only tickets of cards answered with a result, whose runner is in c.atReadout, are read.
        // Their contents are checked against the state at readout, not the final results.
        if (who == runnerOf.end() || !c.atReadout.runners.count(who->second)) continue;
        const ToolResult t = RunTool({"pdftotext", "-layout", files[i].second.string(), "-"}, 30000);
        // The first pdftotext failure stops the reading and puts its message in the note, which
        // the summary below then leaves alone.
        if (t.status != 0) {
            k.note = "contents not read (pdftotext: " + FirstLines(t.output, 1) + ")";
            break;
        }
        ++read;
        const Expected& e = c.atReadout.runners.at(who->second);
        const std::string result = TicketResult(t.output);
        // The name may appear anywhere on the ticket. Both sides are case-folded first.
        if (FoldCase(t.output).find(FoldCase(e.name)) == std::string::npos)
            k.Differ(files[i].second.filename().string() + ": no \"" + e.name + "\" on the ticket");
        if (result != e.ResultKey())
            k.Differ(files[i].second.filename().string() + ": result \"" + result + "\", expected \"" + e.ResultKey() + "\"");
    }
    if (k.note.empty()) k.note = std::to_string(k.compared) + " cards, " + std::to_string(read) + " tickets read";
    return k;
}

// Runs one pass of automatic printing into workDir/autoprint and reads the PDFs in name order.
// Their texts are joined into one, and ReadPrintedPages turns it into rows keyed by name.
OutputCheck CheckAutoprint(const CheckContext& c) {
    OutputCheck k;
    k.name = "automatic printing";
    const fs::path dir = fs::path(c.options.workDir) / "autoprint";
    fs::create_directories(dir);
    const ToolResult r = RunTool(OrvalisCli(c, {"autoprint", c.options.eventDir, "--race", std::to_string(c.options.race),
                                                "--once", "--pdf", dir.string()}));
    if (r.status != 0) {
        k.Differ("orvalis-cli autoprint failed: " + FirstLines(r.output, 3));
        return k;
    }
    std::string text;
    std::vector<fs::path> pages;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(dir, ec))
        if (f.path().extension() == ".pdf") pages.push_back(f.path());
    std::sort(pages.begin(), pages.end());
    for (const fs::path& p : pages) {
        const ToolResult t = RunTool({"pdftotext", "-layout", p.string(), "-"}, 60000);
        // A missing pdftotext makes the check "not checked". Any other failure is a difference and
        // ends the check.
        if (t.status == kMissingTool) {
            k.NotChecked("pages not read (no pdftotext)");
            return k;
        }
        if (t.status != 0) {
            k.Differ("pdftotext " + p.filename().string() + ": " + FirstLines(t.output, 1));
            return k;
        }
        text += t.output;
    }
    ListRules rules;
    rules.key = KeyKind::Name;
    k = CompareList(k.name, c.expected, ReadPrintedPages(text), rules);
    k.note = std::to_string(pages.size()) + " PDF file(s) in " + dir.filename().string();
    return k;
}

// A chip is expected to warn when its read has a start number, was answered with a result, and its
// expected runner is a rental. Warnings are compared both ways.
OutputCheck CheckRentalWarnings(const CheckContext& c) {
    OutputCheck k;
    k.name = "rental chip warnings";
    std::set<int32_t> want, got(c.run.rentalWarnings.begin(), c.run.rentalWarnings.end());
    std::map<int, int32_t> chipOf;
    for (const PlannedRunner& r : c.plan.runners) chipOf[r.starter.number] = r.starter.chip;
    for (size_t i = 0; i < c.plan.reads.size(); ++i) {
        const CardRead& card = c.plan.reads[i];
        if (!card.runnerNumber || !c.run.readouts[i].answer || !c.run.readouts[i].answer->result) continue;
        // at() requires every read's start number to be among the expected runners.
        if (c.expected.runners.at(card.runnerNumber).rental) want.insert(card.chip);
    }
    for (int32_t chip : want)
        if (!got.count(chip)) k.Differ("card " + std::to_string(chip) + " is a rental chip, no warning");
    for (int32_t chip : got)
        if (!want.count(chip)) k.Differ("card " + std::to_string(chip) + " warned as a rental chip, but is none");
    // compared counts only the expected warnings, not the extra ones.
    k.compared = want.size();
    k.note = std::to_string(want.size()) + " rental chips";
    return k;
}

OutputCheck CheckLiveLags(const RacePlan& plan, const std::vector<ReadoutLags>& lags, double limitSeconds) {
    OutputCheck k;
    char name[64];
    // %g keeps the limit short in the name: 2.5 gives "live outputs within 2.5 s".
    std::snprintf(name, sizeof name, "live outputs within %g s", limitSeconds);
    k.name = name;
    const double limitMs = limitSeconds * 1000;
    // A negative lag means the output was never seen, so it counts as late, as does anything over
    // the limit. With a 2 s limit, 2100 ms is late and reads "after 2100 ms".
    auto late = [&](double ms) { return ms < 0 || ms > limitMs; };
    auto text = [](double ms) {
        char buf[32];
        if (ms < 0) return std::string("never");
        std::snprintf(buf, sizeof buf, "after %.0f ms", ms);
        return std::string(buf);
    };
    size_t onBoard = 0;
    for (const ReadoutLags& l : lags) {
        ++k.compared;
        onBoard += l.onBoard ? 1 : 0;
        const std::string what = "card " + std::to_string(plan.reads[l.read].chip) + " (nr " +
                                 std::to_string(plan.reads[l.read].runnerNumber) + "): ";
        if (late(l.answerMs)) k.Differ(what + "answered " + text(l.answerMs));
        if (late(l.streamMs)) k.Differ(what + "on the live stream " + text(l.streamMs));
        // The board lag is checked only for readouts whose runner a speaker board holds.
        if (l.onBoard && late(l.boardMs)) k.Differ(what + "on the speaker board " + text(l.boardMs));
    }
    k.note = std::to_string(k.compared) + " readouts: answer and live stream, " + std::to_string(onBoard) +
             " on a speaker board";
    return k;
}

// The elements of a braced list are evaluated left to right. This order matters: CheckIofExport
// writes the file that CheckIofSchema validates right after it.
std::vector<OutputCheck> CheckEverything(const CheckContext& c) {
    return {CheckStationAnswers(c), CheckStoredResults(c), CheckList(c, "results"), CheckList(c, "splits"),
            CheckList(c, "total"),  CheckLiveAnswers(c),   CheckLiveStream(c),      CheckBoards(c),
            CheckIofExport(c),      CheckIofSchema(c),     CheckTickets(c),         CheckAutoprint(c),
            CheckRentalWarnings(c)};
}

}  // namespace orv::rehearsal
