// Reading runner and result rows for the lists.
#include "orvalis/results/report_rows.h"

#include "orvalis/db/statement.h"

namespace orv {

const char* const kRunnerInfoSelect =
    "SELECT \"id\",\"number\",\"firstname\",\"lastname\",\"club\",\"country\",\"organization\",\"codestr\","
    "\"chipnr\",\"class\",\"codenr\",\"resultlevel\" FROM \"Runner\" ";

RunnerInfo ReadRunnerInfo(const Statement& s) {
    RunnerInfo r;
    r.id = s.Int(0);
    r.number = s.Int(1);
    r.firstname = s.Text(2);
    r.lastname = s.Text(3);
    r.club = s.Text(4);
    r.country = s.Text(5);
    r.organization = s.Text(6);
    r.codestr = s.Text(7);
    r.chipnr = s.Text(8);
    r.klass = s.Text(9);
    r.codenr = s.Int(10);
    r.resultlevel = s.Int(11);
    return r;
}

const char* const kResultInfoSelect =
    "SELECT r.\"runner_id\",r.\"eday\",r.\"number\",r.\"coursenr\",r.\"starttime\",r.\"time\",r.\"totaltime\","
    "r.\"penalty\",r.\"points\"";

ResultInfo ReadResultInfo(const Statement& s) {
    ResultInfo r;
    r.runnerId = s.Int(0);
    r.eday = s.Int(1);
    r.number = s.Int(2);
    r.coursenr = s.Int(3);
    r.starttime = s.IntOr(4, -1);
    r.time = s.IntOr(5, -1);
    r.totaltime = s.IntOr(6, -1);
    r.penalty = s.Int(7);
    r.points = s.Int(8);
    return r;
}

std::string SplitColumnList(int first, int last) {
    std::string cols;
    for (int n = first; n <= last; ++n) {
        const std::string p = "\"c_" + std::to_string(n) + "_";
        cols += "," + p + "nr\"," + p + "time\"," + p + "status\"";
    }
    return cols;
}


}  // namespace orv
