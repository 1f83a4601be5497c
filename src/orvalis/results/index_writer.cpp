// Writing of the HTML index and its pages.
#include "orvalis/results/index_writer.h"

#include <algorithm>

#include "orvalis/results/html_page.h"
#include "orvalis/results/report_header.h"

namespace orv {

std::vector<std::string> WriteIndexPages(ReportData& data, const ReportSettings& s, const ReportPlace& place,
                                         const ResultListOptions& options) {
    // The web folder is made before the index or any page is written into it.
    place.EnsureFolder(place.WebDir());
    const int n = options.day;
    HeaderTexts texts;
    texts.title = "Results";
    texts.eventName = s.eventName;
    texts.eventDate = s.eventDate;
    // The event header of every race 1..n goes into the page heading, each followed by a line
    // break.
    for (int d = 1; d <= n; ++d) texts.info += data.EventHeaderHtml(d) + "<br>";
    HtmlPage page = LoadReportHeader(s.resultHeader, texts);
    // A total column and page appear only from the second race on, and only when totals are not
    // switched off.
    const bool total = n > 1 && !s.noTotal;
    page.Add("<br><table style=\"border-style:none;\" >");
    // The classes in the order of the class blocks on the pages (by name).
    std::vector<std::string> classes = options.classes;
    // The sort works on a local copy, so the pages written below still get options.classes in
    // their given order.
    std::sort(classes.begin(), classes.end());
    for (size_t i = 0; i < classes.size(); ++i) {
        const std::string& k = classes[i];
        // The anchor is the class name itself, URL-encoded, while the split page file name is its
        // SafeFileName form; the links only work while they match the anchors and files the list
        // writer produces.
        const std::string anchor = UrlEncode(k);
        const std::string file = UrlEncode(SafeFileName(k));
        // Rows alternate between the classes r0 and r1 for striping.
        std::string row = "<tr class=\"r" + std::to_string(i % 2) + "\"><td><b>" + HtmlEscape(k) + "</b></td>";
        for (int d = 1; d <= n; ++d) {
            const std::string ds = std::to_string(d);
            row += "<td><a href=\"day_" + ds + ".htm#" + anchor + "\">" + HtmlEscape(s.transResults) + " (" + ds +
                   ")</a></td>";
            if (s.splits)
                row += "<td><a href=\"split_" + ds + "_" + file + ".htm\">" + HtmlEscape(s.transSplits) + "</a></td>";
            // The separator goes between days, not after the last one.
            if (d < n) row += "<td>|</td>";
        }
        if (total) row += "<td><a href=\"total.htm#" + anchor + "\">" + HtmlEscape(s.transTotal) + "</a></td>";
        page.Add(row + "</tr>");
    }
    page.Add("</table>");
    page.Add("<hr><span style=\"font-size:xx-small\">" + std::string(kCreditLine) + "</span>");
    page.Add("</body></html>");
    const std::string indexPath = PathJoin(place.WebDir(), "index.htm");
    page.Write(indexPath);

    std::vector<std::string> written{indexPath};
    // This is called before the first list, so the data knows that split columns will be asked for
    // before it reads any result rows.
    if (s.splits) data.ExpectSplits();
    ResultListOptions o = options;
    o.web = true;
    o.pageBreaks = false;
    o.by = GroupBy::Class;  // the index is always by class
    auto add = [&](const std::vector<std::string>& paths) { written.insert(written.end(), paths.begin(), paths.end()); };
    // Pages are written day by day, the results page and then the split pages of that day, with
    // the total last, so the returned paths follow the index in that order.
    for (int d = 1; d <= n; ++d) {
        o.day = d;
        o.mode = ListMode::Results;
        add(WriteResultList(data, s, place, o));
        if (s.splits) {
            o.mode = ListMode::SplitPages;
            add(WriteResultList(data, s, place, o));
        }
    }
    if (total) {
        // The total covers races 1..n.
        o.day = n;
        o.mode = ListMode::Total;
        add(WriteResultList(data, s, place, o));
    }
    return written;
}

}  // namespace orv
