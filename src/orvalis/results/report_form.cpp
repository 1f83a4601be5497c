// Reading of the report dialog's saved field lists.
#include "orvalis/results/report_form.h"

#include "orvalis/results/html_page.h"

namespace orv {

std::string ReportFormPath(const std::string& eventDir, int major, int minor) {
    return PathJoin(eventDir, "reportform" + std::to_string(major) + "_" + std::to_string(minor) + ".ini");
}

std::optional<std::vector<ReportColumn>> ReadSavedColumns(const IniFile& ini, const std::string& kind, int count) {
    const int n = ini.GetInt(kind, "n", 0);
    if (n <= 0) return std::nullopt;
    std::vector<ReportColumn> out;
    for (int i = 1; i <= n && i <= 1000; ++i) {
        const std::string k = std::to_string(i);
        ReportColumn c = ParseColumnEntry(ini.GetString(kind, k));
        if (c.width < 0) c.width = 0;
        c.ticked = ini.GetBool(kind, k + "chk", false);
        c.id = ini.GetInt(kind, k + "nr", i - 1);
        if (c.id < 0 || c.id >= count) continue;
        out.push_back(c);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<ReportColumn> StartColumnsByIdentity(const std::vector<ReportColumn>& entries) {
    std::vector<ReportColumn> cols = DefaultStartColumns(false);
    for (const ReportColumn& e : entries)
        if (e.id >= 0 && e.id < static_cast<int>(cols.size())) cols[e.id] = e;
    return cols;
}

}  // namespace orv
