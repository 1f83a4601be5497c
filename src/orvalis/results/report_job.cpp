// From the dialog's choices to the writers.
#include "orvalis/results/report_job.h"

#include "common/lenient_int.h"
#include "orvalis/results/default_columns.h"
#include "orvalis/results/index_writer.h"
#include "orvalis/results/result_list_writer.h"
#include "orvalis/results/start_list_writer.h"

namespace orv {

// Start reports 4..6 are minute lists with fixed content, so they need no ticked column; every
// other list needs at least one.
std::optional<std::string> RefusedRequest(const ReportRequest& r) {
    const bool minuteList = r.kind == "Start" && r.startReport >= 4 && r.startReport <= 6;  // fixed content
    if (!minuteList && !AnyEntryTicked(r.entries)) return std::string(kNoColumnMessage);
    return std::nullopt;
}

// The results folder is ensured before the refusal check, so it exists even when the request is
// refused.
std::string WriteRequestedReport(ReportData& data, const ReportSettings& settings, const ReportPlace& place,
                                 const ReportRequest& r) {
    place.EnsureFolder(place.ResultsDir());
    const std::vector<ReportColumn> columns = ColumnsOfEntries(r.entries);
    if (const auto refused = RefusedRequest(r)) throw ResultsError(*refused);
    if (r.kind == "Start") {
        StartListOptions o;
        o.report = r.startReport;
        o.classes = r.classes;
        // Start columns are put back into fixed order by identity, whatever order the field list
        // has.
        o.columns = StartColumnsByIdentity(columns);
        o.shortTime = r.options.timeFormat == 1;
        o.pageBreaks = r.options.pageBreak;
        o.linkToDetail = r.linkToDetail;
        o.day = r.day;
        o.days = r.days;
        if (o.report >= 4 && o.report <= 6) return WriteMinuteList(data, settings, place, o);
        return WriteStartList(data, settings, place, o);
    }
    ResultListOptions o;
    o.classes = r.classes;
    o.columns = columns;
    o.day = r.day;
    o.pageBreaks = r.options.pageBreak;
    o.by = r.options.resultsBy == 1 ? GroupBy::Course : GroupBy::Class;
    o.allResults = r.options.all;
    o.limit = r.options.limit;
    // Top and SubID are parsed leniently and floored at 0.
    o.first = std::max(0, LenientInt(r.options.top));
    o.prizes = r.prizes;
    o.subResult = r.options.subResults;
    o.level = std::max(0, LenientInt(r.options.subId));
    o.linkToDetail = r.linkToDetail;
    std::vector<std::string> written;
    // Kind 3 writes the index pages, and kinds 0..2 map straight onto ListMode values. Any other
    // kind throws before a cast could produce an undefined mode.
    if (r.resultsKind == 3) {
        written = WriteIndexPages(data, settings, place, o);
    } else {
        if (r.resultsKind < 0 || r.resultsKind > 2) throw ResultsError("Unknown result list kind");
        o.mode = static_cast<ListMode>(r.resultsKind);
        written = WriteResultList(data, settings, place, o);
    }
    // The caller shows the returned page, so a list that wrote nothing is an error.
    if (written.empty()) throw ResultsError("The list wrote no page");
    return written.front();
}

}  // namespace orv
