// Writing of start lists and minute lists.
#include "orvalis/results/start_list_writer.h"

#include <cstdio>
#include <map>
#include <set>

#include "common/res_common.h"
#include "common/utf8.h"
#include "orvalis/results/class_navigation.h"
#include "orvalis/results/html_page.h"
#include "orvalis/results/report_header.h"
#include "orvalis/results/result_list_writer.h"
#include "orvalis/results/result_record.h"

namespace orv {

// Turns a start stored relative to the race's zero time into a time of day in hundredths. A start
// below zero or beyond kStatusUnit gives -1. Only one day is taken off, so a sum of one day plus
// 500 gives 500.
int StartClockTime(int start, int zero) {
    if (start < 0 || start > kStatusUnit) return -1;
    int t = start + zero;
    if (t >= kHundredthsPerDay) t -= kHundredthsPerDay;
    return t;
}

namespace {

// Builds one start list page. Run picks the query and the kind of grouping from o_.report, and
// HeaderText is built once into header_. Each shown row then goes through RowLine, with OpenClass
// or OpenGroup closing the previous block before a new class, club or course begins.
class StartListBuilder {
public:
    // classSet_ holds the selected classes for lookup. Rows of any other class are left out of the
    // page, including the navigation bar of reports 0 and 1.
    StartListBuilder(ReportData& data, const ReportSettings& s, const ReportPlace& place, const StartListOptions& o)
        : data_(data), s_(s), place_(place), o_(Fitted(o)), classSet_(o.classes.begin(), o.classes.end()) {}

    std::string Run();

private:
    // No header is cut: a column is at least as wide as its name ("StartTime" + race digit on
    // the lists of every race).
    static StartListOptions Fitted(StartListOptions o) {
        // On reports 1 and 2 the start time header repeats once per race with the race number
        // appended. Its column gets room for the digits of days, e.g. two for an event of 12
        // races.
        const bool allDays = o.report == 1 || o.report == 2;
        o.columns = FitHeaders(std::move(o.columns), {}, {kStStartTime},
                               allDays ? static_cast<int>(std::to_string(o.days).size()) : 0);
        return o;
    }
    // Zero times are read from data_ once per race and cached in zeros_, since every row and every
    // later-race start needs one.
    int Zero(int race) {
        auto it = zeros_.find(race);
        if (it == zeros_.end()) it = zeros_.emplace(race, data_.ZeroTime(race)).first;
        return it->second;
    }
    // With shortTime the formatted hh:mm:ss text is cut to its first 5 characters, leaving hours
    // and minutes.
    std::string ClockText(int start, int race) {
        const int t = StartClockTime(start, Zero(race));
        return Utf8Left(FormatTimeMS(t, TtsTimeEditFormat::hhmmss), o_.shortTime ? 5 : 8);
    }
    // An id past the end of the column list counts as not ticked, so a shorter list is never read
    // out of range.
    bool Ticked(int id) const { return id < static_cast<int>(o_.columns.size()) && o_.columns[id].ticked; }
    const ReportColumn& Col(int id) const { return o_.columns[id]; }
    // The text is padded to the column width before it is escaped, so the width counts visible
    // characters. Each field ends with one separating space.
    std::string Fit(int id, const std::string& text, bool right) const {
        return HtmlEscape(PadText(text, Col(id).width, right)) + " ";
    }
    std::string HeaderText() const;
    std::string RowLine(const StartRow& r);
    void OpenClass(HtmlPage& page, const std::string& klass, bool& open);
    void OpenGroup(HtmlPage& page, const std::string& key, bool& open);

    ReportData& data_;
    const ReportSettings& s_;
    const ReportPlace& place_;
    const StartListOptions o_;
    std::set<std::string> classSet_;
    std::map<int, int> zeros_;
    std::string header_;
    std::string currentClass_;
    int firstStart_ = -1;
};

std::string StartListBuilder::HeaderText() const {
    // Only report 0 has the kStBehind column after the start time; every other list stops at
    // kStStartTime.
    const int lastCol = o_.report == 0 ? kStBehind : kStStartTime;
    const bool allDays = o_.report == 1 || o_.report == 2;
    std::string h;
    for (int id = 0; id <= lastCol; ++id) {
        if (!Ticked(id)) continue;
        // The all-races lists get one start time header per race, matching the start times that
        // Run appends to a runner's line for each later race.
        if (id == kStStartTime && allDays) {
            for (int d = 1; d <= o_.days; ++d) h += Fit(id, Col(id).name + std::to_string(d), false);
            continue;
        }
        h += Fit(id, Col(id).name, false);
    }
    return h;
}

std::string StartListBuilder::RowLine(const StartRow& r) {
    std::string line;
    for (int id = 0; id <= kStStartTime; ++id) {
        if (!Ticked(id)) continue;
        switch (id) {
            case kStNr: line += Fit(id, std::to_string(r.number), true); break;
            case kStName: {
                // The name is padded and escaped on its own so that, when linked, the padding lies
                // inside the anchor and only the trailing space lies outside it.
                const std::string fitted = HtmlEscape(PadText(r.name, Col(id).width, false));
                if (o_.linkToDetail) {
                    RunnerInfo info;
                    info.number = r.number;
                    info.codenr = r.codenr;
                    info.codestr = r.codestr;
                    // The popup key comes from RunnerPageKey, given the runner's number and codes
                    // and the settings' runnerPageId. It is escaped for a JavaScript string inside
                    // an attribute.
                    line += "<a href=\"javascript:openPopUp('" + JsAttrEscape(RunnerPageKey(info, s_.runnerPageId)) +
                            "');\" class=\"rlink\">" + fitted + "</a> ";
                } else {
                    line += fitted + " ";
                }
                break;
            }
            case kStClub: line += Fit(id, r.club, false); break;
            case kStCtr: line += Fit(id, r.country, false); break;
            case kStCountry: line += Fit(id, s_.CountryName(r.country), false); break;
            case kStOrganisation: line += Fit(id, r.organization, false); break;
            case kStCode: line += Fit(id, std::to_string(r.codenr), true); break;
            case kStCodeStr: line += Fit(id, r.codestr, false); break;
            case kStChipNr: line += Fit(id, r.chipnr, false); break;
            case kStClass: line += Fit(id, r.klass, false); break;
            case kStCourse: line += Fit(id, std::to_string(r.coursenr), true); break;
            case kStStartTime: line += Fit(id, ClockText(r.starttime, r.eday), false); break;
        }
    }
    // OpenClass sets firstStart_ to -2, so the class's first row shows its own start and stores it
    // as the reference. Later rows show "+" and their difference to it as minutes and seconds.
    // Starts beyond kMaxPlainTime show a blank.
    if (o_.report == 0 && Ticked(kStBehind)) {
        std::string t;
        if (r.starttime > kMaxPlainTime)
            t = " ";
        else if (firstStart_ == -2)
            t = FormatTimeMS(r.starttime, TtsTimeEditFormat::hhmmss);
        else
            t = "+" + FormatTimeMS(r.starttime - firstStart_, TtsTimeEditFormat::mmmss);
        if (firstStart_ == -2) firstStart_ = r.starttime;
        line += Fit(kStBehind, t, true);
    }
    return line;
}

// Closes the open pre block (adding a page break when asked) before the class heading. The heading
// carries an anchor named by the escaped class name and course lines: one for o_.day on report 0,
// one per race 1..days otherwise.
void StartListBuilder::OpenClass(HtmlPage& page, const std::string& klass, bool& open) {
    if (open) {
        page.Add("</pre><br>");
        if (o_.pageBreaks) page.Add("<p style=\"page-break-before: always\" />");
    }
    const std::string k = HtmlEscape(klass);
    std::string block = "<div class=\"classinfo\"><a id=\"" + k + "\"><span class=\"classheader\">" + k + "</span></a>";
    if (o_.report == 0) {
        block += "<br>" + HtmlEscape(data_.CourseInfo(data_.ClassCourse(klass, o_.day), true));
    } else {
        for (int d = 1; d <= o_.days; ++d)
            block += "<br>" + HtmlEscape(data_.CourseInfo(data_.ClassCourse(klass, d), true));
    }
    page.Add(block);
    page.Add("</div><pre><span class=\"resultheader\">" + header_ + "</span>");
    open = true;
    firstStart_ = -2;  // the class's first row shows its own start time
}

// Closes the previous block as OpenClass does, but the heading is only the club or course-number
// key, with no anchor, no course lines and no reset of firstStart_.
void StartListBuilder::OpenGroup(HtmlPage& page, const std::string& key, bool& open) {
    if (open) {
        page.Add("</pre><br>");
        if (o_.pageBreaks) page.Add("<p style=\"page-break-before: always\" />");
    }
    page.Add("<span class=\"classheader\">" + HtmlEscape(key) + "</span>");
    page.Add("<pre><span class=\"resultheader\">" + header_ + "</span>");
    open = true;
}

std::string StartListBuilder::Run() {
    const int r = o_.report;
    // Numbers 4 to 6 are minute lists written by WriteMinuteList, so they are refused here along
    // with anything outside 0..7.
    if (r < 0 || r > 7 || (r >= 4 && r <= 6)) throw ResultsError("Start list " + std::to_string(r) + " is not a start list");
    HeaderTexts texts;
    texts.title = "Startlist";
    texts.eventName = s_.eventName;
    texts.eventDate = s_.eventDate;
    // The event header gets the current race only on the single-race lists 0 and 3; lists 1, 2 and
    // 7 pass 0.
    texts.info = data_.EventHeaderHtml(r == 0 || r == 3 ? o_.day : 0);
    HtmlPage page = LoadReportHeader(s_.resultHeader, texts);
    header_ = HeaderText();
    // Report 0 reads the day by class, 1 all races by class, 7 the day by start, 2 all races by
    // club, and 3 the day by course.
    const StartQuery query = r == 0   ? StartQuery::DayByClass
                             : r == 1 ? StartQuery::AllDaysByClass
                             : r == 7 ? StartQuery::DayByStart
                             : r == 2 ? StartQuery::AllDaysByClub
                                      : StartQuery::DayByCourse;
    const std::vector<StartRow> rows = data_.StartRows(query, o_.day);
    if (r == 0 || r == 1) {
        // The links in the order of the class blocks below.
        std::vector<std::string> blocks;
        // A class is listed once per run of consecutive rows, so a class whose rows came back
        // split would appear twice.
        for (const StartRow& row : rows)
            if (classSet_.count(row.klass) && (blocks.empty() || blocks.back() != row.klass)) blocks.push_back(row.klass);
        page.Add(ClassNavigationBar(blocks));
    } else if (r == 7) {
        page.Add(ClassNavigationBar(o_.classes));
    }
    // Report 7 has a single block for all classes, opened here with an empty heading; no class or
    // group heading opens another one.
    if (r == 7)
        page.Add("<div class=\"classinfo\"><a id=\"\"><span class=\"classheader\"></span></a></div><pre><span "
                 "class=\"resultheader\">" + header_ + "</span>");
    bool open = r == 7;
    bool first = true;
    std::string group;
    for (const StartRow& row : rows) {
        if (!classSet_.count(row.klass)) continue;
        if (r == 0 || r == 1) {
            // first forces a heading for the first shown row even when its key equals the empty
            // initial group, e.g. a club with no name.
            if (first || row.klass != group) OpenClass(page, row.klass, open);
            group = row.klass;
        } else if (r == 2 || r == 3) {
            const std::string key = r == 2 ? row.club : std::to_string(row.coursenr);
            if (first || key != group) OpenGroup(page, key, open);
            group = key;
        }
        first = false;
        // The start time is appended to whatever line was added last, so this presumes each
        // runner's later-race rows follow its race-1 row. When the start column is not ticked
        // these rows add nothing.
        if ((r == 1 || r == 2) && row.eday != 1) {
            // A later race only adds its start time to the runner's line.
            if (Ticked(kStStartTime) && !page.Lines().empty())
                page.Lines().back() += Fit(kStStartTime, ClockText(row.starttime, row.eday), false);
            continue;
        }
        page.Add(RowLine(row));
    }
    page.Add("</pre><br>");
    page.Add("<hr><span style=\"font-size:xx-small\">" + std::string(kCreditLine) + "</span>");
    page.Add("</body></html>");
    // The file name carries the report number, so each list overwrites only its own earlier file.
    place_.EnsureFolder(place_.ResultsDir());
    const std::string path = PathJoin(place_.ResultsDir(), "_startlist" + std::to_string(r) + ".htm");
    page.Write(path);
    return path;
}

}  // namespace

std::string WriteStartList(ReportData& data, const ReportSettings& settings, const ReportPlace& place,
                           const StartListOptions& options) {
    StartListBuilder b(data, settings, place, options);
    return b.Run();
}

// Lists the day's starts by clock time, one bracketed time per distinct time text. Each empty
// minute between two used ones is shown as "---". Report 4 gives a line per runner with chip, a
// box, number, name and optionally class. Report 5 puts "(number) chip; " entries on the time's
// line, and report 6 bare numbers.
std::string WriteMinuteList(ReportData& data, const ReportSettings& settings, const ReportPlace& place,
                            const StartListOptions& options) {
    const int report = options.report;
    if (report < 4 || report > 6) throw ResultsError("Minute list " + std::to_string(report) + " does not exist");
    const std::set<std::string> classes(options.classes.begin(), options.classes.end());
    const int zero = data.ZeroTime(options.day);
    HtmlPage page;
    page.Add("<html><body><pre style=\"font-size: 13pt;\">");
    std::string line;
    // previousText is no formatted time, so the first shown row opens a line; the line flushed at
    // that point is still empty.
    std::string previousText = "0";
    int previousMinute = 0;
    char buf[64];
    for (const StartRow& row : data.StartRows(StartQuery::MinuteList, options.day)) {
        if (!classes.count(row.klass)) continue;
        const int t = StartClockTime(row.starttime, zero);
        const std::string s = FormatTimeMS(t, TtsTimeEditFormat::hhmmss);
        if (s != previousText) {
            page.Add(line);
            // Gaps are filled in whole clock minutes: after minute 600, a start in minute 603 adds
            // lines for 601 and 602. previousMinute stays 0 until the first time, so nothing is
            // filled before it.
            const int m = t / kHundredthsPerMinute;
            if (previousMinute > 0 && m > previousMinute + 1)
                for (int k = previousMinute + 1; k <= m - 1; ++k)
                    page.Add("[" + FormatTimeMS(k * kHundredthsPerMinute, TtsTimeEditFormat::hhmmss) + "] ---");
            previousText = s;
            line = "[" + PadText(s, 8, true) + "]";
            previousMinute = m;
        } else if (report == 4) {
            page.Add(line);
            line = Spaces(10);
        }
        const std::string number = std::to_string(row.number);
        if (report == 4) {
            line += HtmlEscape(PadText(row.chipnr, 8, true)) + "[   ]" + PadText(number, 5, true) + " " +
                    HtmlEscape(row.name) + " ";
            if (!settings.noMinuteClass) line += HtmlEscape(row.klass);
        } else if (report == 5) {
            std::snprintf(buf, sizeof buf, "(%5s) ", number.c_str());
            line += buf + HtmlEscape(PadText(row.chipnr, 8, false)) + "; ";
        } else {
            line += PadText(number, 5, true) + "; ";
        }
    }
    // The last time's line is flushed here, since the loop flushes only when a new time begins.
    if (!line.empty()) page.Add(line);
    page.Add("</pre>");
    page.Add("</body></html>");
    place.EnsureFolder(place.ResultsDir());
    const std::string path = PathJoin(place.ResultsDir(), "_startlist" + std::to_string(report) + ".htm");
    page.Write(path);
    return path;
}

}  // namespace orv
