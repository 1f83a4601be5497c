// Writing of result, split and total lists.
#include "orvalis/results/result_list_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/res_common.h"
#include "common/utf8.h"
#include "orvalis/results/class_navigation.h"
#include "orvalis/results/gather_results.h"
#include "orvalis/results/html_page.h"
#include "orvalis/results/placing_pass.h"
#include "orvalis/results/rank_positions.h"
#include "orvalis/results/report_header.h"
#include "orvalis/results/webexport.h"

namespace orv {

// The default case covers Number and any other value, so number 42 gives "42"; CodeStr returns the
// stored text as it is.
std::string RunnerPageKey(const RunnerInfo& runner, RunnerPageId id) {
    switch (id) {
        case RunnerPageId::CodeNr: return std::to_string(runner.codenr);
        case RunnerPageId::CodeStr: return runner.codestr;
        default: return std::to_string(runner.number);
    }
}

// Takes the time from the given clock, so a fixed clock in ReportPlace gives a fixed footer; the
// 32-byte buffer holds the 19 characters of the stamp.
std::string FooterStamp(const Clock& clock) {
    const LocalDateTime t = clock.Now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

// Keeps letters, digits and - _ . ~ and writes every other byte as %XY in uppercase hex, byte by
// byte, so a space becomes "%20" and the UTF-8 bytes C3 A9 of 'é' become "%C3%A9".
std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // isalnum gets the unsigned byte, so bytes above 127 are not passed as negative values.
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

namespace {

// A position after a split or leg time: "( 3)" / "[ 3]" in two characters, or three; a
// longer number is cut to its first digits; no position gives nothing.
std::string PositionText(int pos, bool legs, bool len2) {
    // Negative positions, including kUnranked, and kNoPlace give an empty text, so an unranked
    // split prints its time alone.
    if (pos < 0 || pos == kNoPlace) return {};
    const std::string n = PadText(std::to_string(pos), len2 ? 2 : 3, true);
    return legs ? "[" + n + "]" : "(" + n + ")";
}

// Holds the state of one list run: Run fills list_, measures the race texts, builds the column
// header, then adds class blocks and rows to one page, or to one page per class for split pages.
class ResultListBuilder {
public:
    // o_ keeps a fitted copy of the options, so splitsCol_, a pointer into o_.columns, stays valid
    // for the builder's lifetime.
    ResultListBuilder(ReportData& data, const ReportSettings& s, const ReportPlace& place, const ResultListOptions& o)
        : data_(data), s_(s), place_(place), o_(Fitted(o)), table_(s.resInTable), pass_(o.by) {}

    std::vector<std::string> Run();

private:
    // No header is cut: a column is at least as wide as its name (the race and split columns
    // have headers of their own).
    static ResultListOptions Fitted(ResultListOptions o) {
        // The race and split columns are left out of the fitting because their headers are built
        // per day or per control.
        o.columns = FitHeaders(std::move(o.columns), {kColRace, kColSplits});
        return o;
    }
    bool Total() const { return o_.mode == ListMode::Total; }
    std::string RaceText(const tResult& rec, int day) const {
        return Res(rec.times[day].time) + PlaceToStr(rec.times[day].place, 0, 2);
    }
    // Example: name "Race" and day 3 give 4 + 1 + 1 = 6; the width is the largest of the column's
    // own width, raceWidth_ and that header, so it needs MeasureRaceTexts to have run.
    int RaceWidth(const ReportColumn& c) const {
        const int header = static_cast<int>(Utf8Length(c.name) + 1 + std::to_string(o_.day).size());  // "Race 3"
        return std::max({c.width, raceWidth_, header});
    }
    void MeasureRaceTexts();
    bool SplitMode() const { return o_.mode == ListMode::Splits || o_.mode == ListMode::SplitPages; }
    bool Details() const { return o_.web && s_.runnerDetails; }
    std::string Res(int v) const { return ResultToStr(v, s_.timeFracLen); }

    HtmlPage StartPage() const { return LoadReportHeader(s_.resultHeader, header_); }
    void BuildColumnHeader();
    void AddNavigation(HtmlPage& page, const std::vector<tVahemikud>& ranges) const;
    void CloseBlock(HtmlPage& page);
    void ClassBlock(HtmlPage& page, const tVahemikud& range);
    std::string Row(const tResult& rec, const RunnerInfo& runner, const Placing& p, bool leader) const;
    std::string Cell(const ReportColumn& c, const std::string& text, bool right) const;
    std::string LegLine(const tResult& rec) const;
    void SetWebExport(const tResult& rec, const RunnerInfo& runner, const Placing& p);
    bool Keep(const tResult& rec, const RunnerInfo& runner, const Placing& p) const;
    void Finish(HtmlPage& page, const std::string& path);

    ReportData& data_;
    const ReportSettings& s_;
    const ReportPlace& place_;
    const ResultListOptions o_;
    const bool table_;
    HeaderTexts header_;
    std::string headerText_;
    int indent_ = 0;          // characters before the Splits column (preformatted)
    int colsBeforeSplits_ = 0;
    // Null when the Splits column is not ticked, which turns off the course control headers and
    // the leg lines.
    const ReportColumn* splitsCol_ = nullptr;
    // Tells whether a class block's pre or table is open, so CloseBlock and Finish close it once.
    bool blockOpen_ = false;
    int prizeCount_ = 0;
    int zero_ = 0;  // the day's zero time
    int raceWidth_ = 0;  // the widest race cell of a total list ("1:02:03(123)")
    ResultList list_;
    PlacingPass pass_;
    WebExport webexport_;
    std::vector<std::string> written_;
};

// The text is padded to the column width before escaping, so the width counts the plain
// characters; the preformatted layout separates cells with a space.
std::string ResultListBuilder::Cell(const ReportColumn& c, const std::string& text, bool right) const {
    std::string cell = table_ ? "<td>" : "";
    cell += HtmlEscape(PadText(text, c.width, right));
    cell += table_ ? "</td>" : " ";
    return cell;
}

// One walk over the ticked columns gives the header text, the count of columns before Splits
// (table leg lines) and indent_ (preformatted leg lines); each plain column adds its width plus
// one, so Pos 3 and Name 20 give an indent of 25.
void ResultListBuilder::BuildColumnHeader() {
    std::string h;
    int len = 0;
    bool beforeSplits = true;
    for (const ReportColumn& c : o_.columns) {
        if (!c.ticked) continue;
        // The Splits header is only a space; the control headers come per class from CourseHeader
        // in ClassBlock.
        if (c.id == kColSplits) {
            splitsCol_ = &c;
            beforeSplits = false;
            h += " ";
            continue;
        }
        if (beforeSplits) ++colsBeforeSplits_;
        if (c.id == kColRace) {
            // A total list gets one header per day, "Race 1" to "Race N"; otherwise the column
            // adds only a space. In the table layout the per-day widths are not added to the
            // indent.
            if (Total()) {
                for (int d = 1; d <= o_.day; ++d) {
                    const std::string t = c.name + " " + std::to_string(d);
                    h += table_ ? "<td>" + HtmlEscape(t) + "</td>" : HtmlEscape(PadText(t, RaceWidth(c), false)) + " ";
                    if (beforeSplits && !table_) len += std::max(RaceWidth(c), 0) + 1;
                }
            }
            h += " ";
            if (beforeSplits) len += 1;
            continue;
        }
        // Total lists print no start time but still emit an empty cell, matching Row, so the
        // columns stay in line.
        if (c.id == kColStartTime && Total()) {
            h += table_ ? "<td></td>" : " ";
            if (beforeSplits) len += 1;
            continue;
        }
        h += Cell(c, c.name, false);
        if (beforeSplits) len += std::max(c.width, 0) + 1;
    }
    headerText_ = h;
    indent_ = len;
}

// Must run before BuildColumnHeader, because RaceWidth reads raceWidth_ for both the headers and
// the rows.
void ResultListBuilder::MeasureRaceTexts() {
    for (const tResult& rec : list_.records) {
        for (int d = 1; d <= o_.day; ++d) {
            raceWidth_ = std::max(raceWidth_, static_cast<int>(Utf8Length(RaceText(rec, d))));
        }
    }
}

void ResultListBuilder::AddNavigation(HtmlPage& page, const std::vector<tVahemikud>& ranges) const {
    // Only lists by class with more than one class get the bar; a split page holds a single class.
    if (o_.by != GroupBy::Class || ranges.size() <= 1 || o_.mode == ListMode::SplitPages) return;
    std::vector<std::string> keys;
    for (const tVahemikud& r : ranges) keys.push_back(r.key);
    page.Add(ClassNavigationBar(keys));
}

void ResultListBuilder::CloseBlock(HtmlPage& page) {
    // Runs before each new class block; with page breaks set, every closed block is followed by a
    // break.
    if (!blockOpen_) return;
    page.Add(table_ ? "</table><br>" : "</pre>");
    if (o_.pageBreaks) page.Add("<p style=\"page-break-before: always\" />");
    blockOpen_ = false;
}

void ResultListBuilder::ClassBlock(HtmlPage& page, const tVahemikud& range) {
    CloseBlock(page);
    const std::string& key = range.key;
    // The anchor id is the escaped class key, while links from other pages use the URL-encoded key
    // as their fragment.
    const std::string keyHtml = HtmlEscape(key);
    page.Add("<div class=\"classinfo\"><a id=\"" + keyHtml + "\"><span class=\"classheader\">" + keyHtml +
             "</span></a><br>");
    // A total list shows the course line of every day, using the class's course on that day; other
    // lists show the range's course.
    if (Total()) {
        std::string lines;
        for (int d = 1; d <= o_.day; ++d) lines += "<br>" + HtmlEscape(data_.CourseInfo(data_.ClassCourse(key, d), false));
        page.Add(lines);
    } else {
        page.Add(HtmlEscape(data_.CourseInfo(range.coursenr, false)));
    }
    page.Add("</div>");
    if (o_.web) {
        const std::string day = std::to_string(o_.day);
        // The link's file part is SafeFileName of the key, URL-encoded; Run writes the split page
        // under the same SafeFileName, e.g. "split_2_<name>.htm" for day 2.
        const std::string file = UrlEncode(SafeFileName(key));
        const std::string anchor = UrlEncode(key);
        std::string links = "<span id=\"noprint\" class=\"miniurl\">";
        // Result pages link to the class's split page when splits are on, split pages back to the
        // day result, total lists to each day's result and split page, day lists to the total when
        // the day is past 1 and totals are on; every page links to index.htm.
        if (o_.mode == ListMode::Results && s_.splits)
            links += "<a href=\"split_" + day + "_" + file + ".htm\">" + HtmlEscape(s_.transSplits) + "</a> ";
        if (o_.mode == ListMode::SplitPages)
            links += "<a href=\"day_" + day + ".htm#" + anchor + "\">" + HtmlEscape(s_.transDayResult) + "</a> ";
        if (Total()) {
            for (int d = 1; d <= o_.day; ++d) {
                const std::string ds = std::to_string(d);
                links += "<br><a href=\"day_" + ds + ".htm#" + anchor + "\">" + HtmlEscape(s_.transDayResult) + " " +
                         ds + "</a> ";
                if (s_.splits)
                    links += "<a href=\"split_" + ds + "_" + file + ".htm\">" + HtmlEscape(s_.transSplits) + "</a> ";
            }
        }
        if ((o_.mode == ListMode::Results || o_.mode == ListMode::SplitPages) && o_.day > 1 && !s_.noTotal)
            links += "<a href=\"total.htm#" + anchor + "\">" + HtmlEscape(s_.transTotal) + "</a> ";
        links += "<a href=\"index.htm\">" + HtmlEscape(s_.transIndex) + "</a> ";
        links += "</span>";
        page.Add(links);
    }
    CourseHeaderLines course;
    // Control headers exist only in the split modes with Splits ticked; otherwise course stays
    // empty.
    if (SplitMode() && splitsCol_) course = data_.CourseHeader(range.coursenr, splitsCol_->width, table_);
    if (table_) {
        page.Add("<table border=0 class=resulttable><tr class=\"resultheader\">" + headerText_ + course.controls +
                 "</tr>");
    } else {
        page.Add("<pre><span class=\"resultheader\">" + headerText_ + course.controls + " &nbsp;</span>");
        // The control names line is indented by indent_, so the names sit above the split cells.
        if (SplitMode() && splitsCol_ && s_.controlNames) page.Add(Spaces(indent_) + course.names + " &nbsp;");
    }
    blockOpen_ = true;
    // Restarts the placing pass at the range's first record and reads this class's prize count,
    // which Keep compares with p.count.
    pass_.StartRange(list_.records[range.first]);
    prizeCount_ = o_.prizes ? data_.ClassPrizes(key) : 0;
}

std::string ResultListBuilder::Row(const tResult& rec, const RunnerInfo& r, const Placing& p, bool leader) const {
    const int time = rec.times[0].time;
    // Result level 9 is passed to PlaceToStr as kStatusNoResult for the position columns.
    const int placeStatus = rec.resultlevel == 9 ? kStatusNoResult : 0;
    // One group-level step: resultlevel 3 with step 3 indents by 6 spaces before the group place,
    // padded to 3.
    const int step = s_.splitPosLen2 ? 3 : 4;
    std::string row = table_ ? "<tr>" : "";
    for (const ReportColumn& c : o_.columns) {
        if (!c.ticked) continue;
        switch (c.id) {
            case kColPos: row += Cell(c, PlaceToStr(p.place, placeStatus, 1), true); break;
            case kColNr: row += Cell(c, std::to_string(r.number), true); break;
            case kColName: {
                const std::string fitted = HtmlEscape(PadText(r.firstname + " " + r.lastname, c.width, false));
                std::string text = fitted;
                // The name is padded and escaped before it is wrapped in the link, so the link
                // markup is neither counted in the width nor escaped; Cell is not used for that
                // reason.
                if (Details() || o_.linkToDetail)
                    text = "<a href=\"javascript:openPopUp('" + JsAttrEscape(RunnerPageKey(r, s_.runnerPageId)) +
                           "');\" class=\"rlink\">" + fitted + "</a>";
                row += table_ ? "<td>" + text + "</td>" : text + " ";
                break;
            }
            case kColClub: row += Cell(c, r.club, false); break;
            case kColCtr: row += Cell(c, r.country, false); break;
            case kColCountry: row += Cell(c, s_.CountryName(r.country), false); break;
            case kColCode: row += Cell(c, std::to_string(r.codenr), true); break;
            case kColCodeStr: row += Cell(c, r.codestr, false); break;
            case kColChipNr: row += Cell(c, r.chipnr, true); break;
            case kColClass: row += Cell(c, r.klass, false); break;
            case kColCourse: row += Cell(c, data_.CourseName(rec.coursenr), false); break;
            case kColStartTime: {
                if (Total()) {
                    row += table_ ? "<td></td>" : " ";
                    break;
                }
                // starttime is relative to the day's zero time; adding zero_ gives the clock time
                // printed.
                row += Cell(c, ResultToStr(AddTimes(rec.starttime, zero_), s_.startFracLen), false);
                break;
            }
            case kColResult: row += Cell(c, Res(time), false); break;
            case kColBehind: {
                std::string t;
                // Only times up to kMaxPlainTime get a text; the range's first record shows its
                // own time, every other one "+" and its gap p.behind.
                if (time <= kMaxPlainTime) t = leader ? Res(time) : "+" + ResultToStr(p.behind, 20 + s_.timeFracLen);
                row += Cell(c, t, true);
                break;
            }
            case kColPosClass: row += Cell(c, PlaceToStr(p.classPlace, placeStatus, 1), true); break;
            case kColPosGroup: {
                std::string t;
                if (time <= kMaxPlainTime)
                    t = Spaces((rec.resultlevel - 1) * step) + PadText(PlaceToStr(p.groupPlace, placeStatus, 1), step, true);
                row += Cell(c, t, false);
                break;
            }
            case kColPenalty: row += Cell(c, Res(rec.penalty), false); break;
            case kColPoints: row += Cell(c, std::to_string(rec.points), false); break;
            case kColRace: {
                if (Total()) {
                    for (int d = 1; d <= o_.day; ++d) {
                        const std::string t = RaceText(rec, d);
                        row += table_ ? "<td align=right>" + HtmlEscape(t) + "</td>"
                                      : HtmlEscape(PadText(t, RaceWidth(c), false)) + " ";
                    }
                }
                row += " ";
                break;
            }
            case kColSplits: {
                if (SplitMode()) {
                    // Reads entries 1..splitcount, which the record holds only in the split modes,
                    // so SplitMode guards the access.
                    for (int n = 1; n <= rec.splitcount; ++n) {
                        const tSplitEntry& e = rec.splits[n];
                        const std::string t =
                            ResultToStr(e.time, 20 + s_.splitFracLen) + PositionText(e.pos, false, s_.splitPosLen2);
                        row += table_ ? "<td align=right>" + t + "</td>" : PadText(t, c.width, true) + " ";
                    }
                }
                row += " ";
                break;
            }
            case kColOrganisation: row += Cell(c, r.organization, false); break;
            default: break;
        }
    }
    if (table_) row += "</tr>";
    return row;
}

// Called only when splitsCol_ is set (leglines in Run); each leg cell is padded to the Splits
// width. Table rows get colsBeforeSplits_ empty cells, preformatted rows indent_ spaces, so the
// legs fall under the split times.
std::string ResultListBuilder::LegLine(const tResult& rec) const {
    const int width = splitsCol_->width;
    std::string cells;
    for (int n = 1; n <= rec.splitcount; ++n) {
        const tSplitEntry& e = rec.splits[n];
        const std::string t =
            PadText(ResultToStr(e.leg, 20 + s_.splitFracLen) + PositionText(e.legPos, true, s_.splitPosLen2), width, true);
        cells += table_ ? "<td>" + t + "</td>" : t + " ";
    }
    if (table_) {
        std::string line = "<tr class=\"split\" align=right>";
        for (int i = 0; i < colsBeforeSplits_; ++i) line += "<td></td>";
        return line + cells + "</tr>";
    }
    return "<span class=\"split\">" + Spaces(indent_) + cells + "</span>";
}

// Keys begin with the runner page key: number 42 gives "42_name" and "42_class"; total lists add
// "42_pos" and "42_res", day 3 split pages "42_3_pos" and the rest, plus "42_3_1" and on with
// code, time, leg, position, leg position and leg length, tab-separated.
void ResultListBuilder::SetWebExport(const tResult& rec, const RunnerInfo& r, const Placing& p) {
    const std::string id = RunnerPageKey(r, s_.runnerPageId) + "_";
    webexport_.Set(id + "name", r.firstname + " " + r.lastname);
    webexport_.Set(id + "class", r.klass);
    if (Total()) {
        webexport_.Set(id + "pos", std::to_string(p.place));
        webexport_.Set(id + "res", std::to_string(rec.times[0].time));
        return;
    }
    const std::string dk = id + std::to_string(o_.day) + "_";
    webexport_.Set(dk + "pos", std::to_string(p.place));
    webexport_.Set(dk + "res", std::to_string(rec.times[0].time));
    webexport_.Set(dk + "cour", std::to_string(rec.coursenr));
    webexport_.Set(dk + "sc", std::to_string(rec.splitcount));
    for (int n = 1; n <= rec.splitcount; ++n) {
        const tSplitEntry& e = rec.splits[n];
        webexport_.Set(dk + std::to_string(n), std::to_string(e.code) + "\t" + std::to_string(e.time) + "\t" +
                                                   std::to_string(e.leg) + "\t" + std::to_string(e.pos) + "\t" +
                                                   std::to_string(e.legPos) + "\t" +
                                                   std::to_string(data_.CourseLegLength(rec.coursenr, n)));
    }
}

// Called after pass_.Next, so a row dropped here still counts in the placings and in p.count.
bool ResultListBuilder::Keep(const tResult& rec, const RunnerInfo& r, const Placing& p) const {
    const int time = rec.times[0].time;
    // List times above 899999999 are dropped unless all results are asked for.
    if (time > 899999999 && !o_.allResults) return false;
    // With a limit of 3 the fourth counted runner and later are dropped; the prize filter works
    // the same way with the class's prize count.
    if (o_.limit && p.count > o_.first) return false;
    if (o_.prizes && p.count > prizeCount_) return false;
    // A runner who did not start and whose last name equals the vacant name is hidden unless all
    // results are asked for.
    if (time == kDidNotStart && r.lastname == s_.vacantName && !o_.allResults) return false;
    return true;
}

// Closes a block still open, adds the credit line with the clock's time, writes the page and
// records its path for Run's return value.
void ResultListBuilder::Finish(HtmlPage& page, const std::string& path) {
    if (blockOpen_) page.Add(table_ ? "</table>" : "</pre>");
    blockOpen_ = false;
    page.Add("<hr><span style=\"font-size:xx-small\">" + std::string(kCreditLine) + " " + FooterStamp(*place_.clock) +
             "</span>");
    page.Add("</body></html>");
    page.Write(path);
    written_.push_back(path);
}

// The page's title names the kind of list.
std::string ListTitle(ListMode mode, const ReportSettings& s) {
    switch (mode) {
        case ListMode::Splits:
        case ListMode::SplitPages: return s.transSplits;
        case ListMode::Total: return s.transTotal;
        default: return s.transResults;
    }
}

// The steps run in this order: gather every chosen class, sort, split into ranges, rank per range,
// measure race texts, build the column header, then write rows, because the headers and rows
// depend on the ranks and widths.
std::vector<std::string> ResultListBuilder::Run() {
    header_.title = ListTitle(o_.mode, s_);
    header_.eventName = s_.eventName;
    header_.eventDate = s_.eventDate;
    // A total list's header info joins each day's event header, each followed by a break.
    if (Total()) {
        for (int d = 1; d <= o_.day; ++d) header_.info += data_.EventHeaderHtml(d) + "<br>";
    } else {
        header_.info = data_.EventHeaderHtml(o_.day);
    }
    HtmlPage page = StartPage();
    // Passes -1 as the level when "Only result level" is off.
    const int level = o_.subResult ? o_.level : -1;
    const std::string exportPath = PathJoin(place_.eventDir, "webexport.txt");
    // The details file is loaded before any Set and saved after the last page, and only when
    // runner details are on for a web list.
    if (Details()) webexport_.Load(exportPath);

    zero_ = data_.ZeroTime(o_.day);
    size_t runners = 0;
    // Reserves room by the runner counts of the chosen classes before the records are gathered.
    for (const std::string& c : o_.classes) runners += data_.RunnersOfClass(c).size();
    list_.records.reserve(runners);
    for (const std::string& c : o_.classes) GatherResults(list_, data_, c, o_.mode, o_.day, level, zero_);
    SortResults(list_, o_.by);
    const std::vector<tVahemikud> ranges = BuildRanges(list_, o_.by);
    for (const tVahemikud& r : ranges) {
        // Split positions are ranked per range with the range course's control count; total lists
        // rank each day per range.
        if (SplitMode()) RankSplits(list_, r.first, r.last, data_.CourseControlCount(r.coursenr));
        if (Total()) RankDays(list_, r.first, r.last, o_.day);
    }
    if (Total()) MeasureRaceTexts();
    BuildColumnHeader();
    AddNavigation(page, ranges);

    const std::string dir = o_.web ? place_.WebDir() : place_.ResultsDir();
    place_.EnsureFolder(dir);
    const bool leglines = SplitMode() && splitsCol_ != nullptr;
    for (size_t ri = 0; ri < ranges.size(); ++ri) {
        const tVahemikud& range = ranges[ri];
        // Each class after the first starts a new page; the first class uses the page started
        // above.
        if (o_.mode == ListMode::SplitPages && ri > 0) page = StartPage();
        ClassBlock(page, range);
        for (int i = range.first; i <= range.last; ++i) {
            const tResult& rec = list_.records[i];
            // pass_.Next runs for every record, kept or not, so places continue past dropped rows.
            const Placing p = pass_.Next(rec);
            auto it = list_.runners.find(rec.id);
            // A record whose runner is not in the list gets a runner with only its id set, so its
            // row prints empty fields.
            RunnerInfo fallback;
            fallback.id = rec.id;
            const RunnerInfo& runner = it == list_.runners.end() ? fallback : *it->second;
            // Details entries are set only on split pages and total lists.
            if (Details() && (o_.mode == ListMode::SplitPages || Total())) SetWebExport(rec, runner, p);
            std::string row = Row(rec, runner, p, i == range.first);
            if (!Keep(rec, runner, p)) continue;
            page.Add(std::move(row));
            if (leglines) page.Add(LegLine(rec));
        }
        if (o_.mode == ListMode::SplitPages)
            Finish(page, PathJoin(dir, "split_" + std::to_string(o_.day) + "_" + SafeFileName(range.key) + ".htm"));
    }
    // Other modes write one page: web lists "day_N.htm" or "total.htm", other lists "_results"
    // plus the mode number, e.g. "_results2.htm" for a total list.
    if (o_.mode != ListMode::SplitPages) {
        std::string name;
        if (o_.web)
            name = Total() ? "total.htm" : "day_" + std::to_string(o_.day) + ".htm";
        else
            name = "_results" + std::to_string(static_cast<int>(o_.mode)) + ".htm";
        Finish(page, PathJoin(dir, name));
    }
    if (Details()) webexport_.Save(exportPath);
    return written_;
}

}  // namespace

std::vector<std::string> WriteResultList(ReportData& data, const ReportSettings& settings, const ReportPlace& place,
                                         const ResultListOptions& options) {
    // Each call uses a fresh builder, so no state carries over from one list to the next.
    ResultListBuilder builder(data, settings, place, options);
    return builder.Run();
}

}  // namespace orv
