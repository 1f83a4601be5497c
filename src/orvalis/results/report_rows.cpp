// Reading runner and result rows for the lists.
#include "orvalis/results/report_rows.h"

#include "orvalis/db/statement.h"

namespace orv {

namespace {
// The select texts are built at compile time from the column tables. The runner select names its
// table, while the result select ends with no FROM, so the caller appends its own. The exported
// pointers point into these namespace-scope arrays and stay valid for the program's lifetime.
constexpr auto kRunnerInfoText = SelectText<kRunnerInfoColumns>("SELECT ", " FROM \"Runner\" ");
constexpr auto kResultInfoText = SelectText<kResultInfoColumns>("SELECT ", "");
}  // namespace

const char* const kRunnerInfoSelect = kRunnerInfoText.data();

// Columns are looked up by name in the same table that built the select, so the select order and
// the reads agree.
RunnerInfo ReadRunnerInfo(const Statement& s) {
    constexpr const auto& c = kRunnerInfoColumns;
    RunnerInfo r;
    r.id = s.Int(c["id"]);
    r.number = s.Int(c["number"]);
    r.firstname = s.Text(c["firstname"]);
    r.lastname = s.Text(c["lastname"]);
    r.club = s.Text(c["club"]);
    r.country = s.Text(c["country"]);
    r.organization = s.Text(c["organization"]);
    r.codestr = s.Text(c["codestr"]);
    r.chipnr = s.Text(c["chipnr"]);
    r.klass = s.Text(c["class"]);
    r.codenr = s.Int(c["codenr"]);
    r.resultlevel = s.Int(c["resultlevel"]);
    return r;
}

const char* const kResultInfoSelect = kResultInfoText.data();

ResultInfo ReadResultInfo(const Statement& s) {
    constexpr const auto& c = kResultInfoColumns;
    ResultInfo r;
    r.runnerId = s.Int(c["runner_id"]);
    r.eday = s.Int(c["eday"]);
    r.number = s.Int(c["number"]);
    r.coursenr = s.Int(c["coursenr"]);
    // These three are read through IntOr with -1 as the fallback value, the same -1 that StartRow
    // uses for no start time.
    r.starttime = s.IntOr(c["starttime"], -1);
    r.time = s.IntOr(c["time"], -1);
    r.totaltime = s.IntOr(c["totaltime"], -1);
    r.penalty = s.Int(c["penalty"]);
    r.points = s.Int(c["points"]);
    return r;
}

// Each column is preceded by a comma, so the list is appended after the other select columns. (1,
// 2) gives ,"c_1_nr","c_1_time","c_1_status","c_2_nr",… and first > last gives an empty string.
std::string SplitColumnList(int first, int last) {
    std::string cols;
    for (int n = first; n <= last; ++n) {
        const std::string p = "\"c_" + std::to_string(n) + "_";
        cols += "," + p + "nr\"," + p + "time\"," + p + "status\"";
    }
    return cols;
}


}  // namespace orv
