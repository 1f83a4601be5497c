// A result source that reads only what one class's list needs: the runners of the class and
// their result rows of one race, each with one bound query. The live results ask for one
// class at a time, where reading the whole event (as the HTML reports do) would be wasteful.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "orvalis/db/database.h"
#include "orvalis/results/result_source.h"

namespace orv {

class ClassResultSource : public ResultSource {
public:
    explicit ClassResultSource(Database& db) : db_(db) {}

    const std::vector<RunnerInfo>& RunnersOfClass(const std::string& klass) override;
    const ResultInfo* DayResult(int runnerId, int day, bool withSplits) override;
    std::vector<ResultInfo> AllResults(int runnerId) override;

private:
    // Reads the result rows of the class's runners for the race (no split columns).
    void LoadDay(const std::string& klass, int day);

    Database& db_;
    std::map<std::string, std::vector<RunnerInfo>> runners_;
    std::map<std::pair<int, int>, ResultInfo> rows_;  // (race, runner id) -> first row by id
    std::set<std::pair<std::string, int>> loaded_;  // (class, race) whose rows were read
    std::map<int, std::string> classOf_;  // runner id -> class read
};

}  // namespace orv
