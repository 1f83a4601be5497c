// Runners and result rows of one class, read with bound queries.
#include "orvalis/web/class_result_source.h"

#include "orvalis/db/statement.h"
#include "orvalis/results/report_rows.h"

namespace orv {
namespace {

const std::string kRowColumns = std::string(kResultInfoSelect) + " FROM \"Result\" r ";

}  // namespace

// Each class is queried once and cached, even when it has no runners, because the map entry exists
// before the query runs. Filling classOf_ here is what later lets DayResult find a runner's class.
// The returned reference stays valid because std::map nodes do not move.
const std::vector<RunnerInfo>& ClassResultSource::RunnersOfClass(const std::string& klass) {
    auto it = runners_.find(klass);
    if (it != runners_.end()) return it->second;
    std::vector<RunnerInfo>& list = runners_[klass];
    Statement s = db_.Prepare(std::string(kRunnerInfoSelect) + "WHERE \"class\"=?1 ORDER BY \"number\",\"id\"");
    s.Bind(1, klass);
    while (s.Step()) {
        RunnerInfo r = ReadRunnerInfo(s);
        classOf_[r.id] = klass;
        list.push_back(std::move(r));
    }
    return list;
}

// Rows come ordered by id and try_emplace never overwrites, so each (race, runner) keeps its
// lowest-id row. The (class, race) pair is marked as loaded even when no rows were found.
void ClassResultSource::LoadDay(const std::string& klass, int day) {
    Statement s = db_.Prepare(kRowColumns +
                              "JOIN \"Runner\" v ON v.\"id\"=r.\"runner_id\" WHERE v.\"class\"=?1 AND r.\"eday\"=?2 "
                              "ORDER BY r.\"id\"");
    s.Bind(1, klass).Bind(2, day);
    while (s.Step()) {
        ResultInfo r = ReadResultInfo(s);
        rows_.try_emplace({day, r.runnerId}, std::move(r));
    }
    loaded_.emplace(klass, day);
}

// withSplits is not used. A runner whose class was never read through RunnersOfClass gets nullptr.
// So does a runner whose class and race are already loaded but who has no row, and in that case no
// second query is made.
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

// This query is not cached. Rows are ordered by race and then by id.
std::vector<ResultInfo> ClassResultSource::AllResults(int runnerId) {
    std::vector<ResultInfo> out;
    Statement s = db_.Prepare(kRowColumns + "WHERE r.\"runner_id\"=?1 ORDER BY r.\"eday\", r.\"id\"");
    s.Bind(1, runnerId);
    while (s.Step()) out.push_back(ReadResultInfo(s));
    return out;
}

}  // namespace orv
