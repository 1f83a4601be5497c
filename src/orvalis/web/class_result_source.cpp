// Runners and result rows of one class, read with bound queries.
#include "orvalis/web/class_result_source.h"

#include "orvalis/db/statement.h"

namespace orv {
namespace {

ResultInfo ReadRow(const Statement& s) {
    ResultInfo r;
    r.runnerId = s.Int(0);
    r.eday = s.Int(1);
    r.number = s.Int(2);
    r.coursenr = s.Int(3);
    r.starttime = s.IsNull(4) ? -1 : static_cast<int>(s.Int64(4));
    r.time = s.IsNull(5) ? -1 : static_cast<int>(s.Int64(5));
    r.totaltime = s.IsNull(6) ? -1 : static_cast<int>(s.Int64(6));
    r.penalty = s.Int(7);
    r.points = s.Int(8);
    return r;
}

constexpr const char* kRowColumns =
    "SELECT r.\"runner_id\",r.\"eday\",r.\"number\",r.\"coursenr\",r.\"starttime\",r.\"time\",r.\"totaltime\","
    "r.\"penalty\",r.\"points\" FROM \"Result\" r ";

}  // namespace

const std::vector<RunnerInfo>& ClassResultSource::RunnersOfClass(const std::string& klass) {
    auto it = runners_.find(klass);
    if (it != runners_.end()) return it->second;
    std::vector<RunnerInfo>& list = runners_[klass];
    Statement s = db_.Prepare(
        "SELECT \"id\",\"number\",\"firstname\",\"lastname\",\"club\",\"country\",\"organization\",\"codestr\","
        "\"chipnr\",\"class\",\"codenr\",\"resultlevel\" FROM \"Runner\" WHERE \"class\"=?1 ORDER BY \"number\",\"id\"");
    s.Bind(1, klass);
    while (s.Step()) {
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
        classOf_[r.id] = klass;
        list.push_back(std::move(r));
    }
    return list;
}

void ClassResultSource::LoadDay(const std::string& klass, int day) {
    Statement s = db_.Prepare(std::string(kRowColumns) +
                              "JOIN \"Runner\" v ON v.\"id\"=r.\"runner_id\" WHERE v.\"class\"=?1 AND r.\"eday\"=?2 "
                              "ORDER BY r.\"id\"");
    s.Bind(1, klass).Bind(2, day);
    while (s.Step()) {
        ResultInfo r = ReadRow(s);
        rows_.try_emplace({day, r.runnerId}, std::move(r));
    }
    loaded_[{klass, day}] = true;
}

const ResultInfo* ClassResultSource::DayResult(int runnerId, int day, bool) {
    auto found = rows_.find({day, runnerId});
    if (found != rows_.end()) return &found->second;
    // The runner's class decides which rows to read in one go.
    const auto klass = classOf_.find(runnerId);
    if (klass == classOf_.end() || loaded_.count({klass->second, day})) return nullptr;
    LoadDay(klass->second, day);
    found = rows_.find({day, runnerId});
    return found != rows_.end() ? &found->second : nullptr;
}

std::vector<ResultInfo> ClassResultSource::AllResults(int runnerId) {
    std::vector<ResultInfo> out;
    Statement s = db_.Prepare(std::string(kRowColumns) + "WHERE r.\"runner_id\"=?1 ORDER BY r.\"eday\", r.\"id\"");
    s.Bind(1, runnerId);
    while (s.Step()) out.push_back(ReadRow(s));
    return out;
}

}  // namespace orv
