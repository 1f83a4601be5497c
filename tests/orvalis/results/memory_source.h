// A ResultSource over runner and result rows held in memory, for the ranking tests.
#pragma once
#include <algorithm>
#include <map>

#include "orvalis/results/result_source.h"

namespace orv::test {

// Serves the ranking tests as a ResultSource whose runner and result rows live in two public
// vectors, filled through AddRunner and AddResult. RunnersOfClass rebuilds one cached vector per
// class in byClass_ on each call and sorts it stably by number. DayResult and AllResults scan the
// result rows linearly. The references and pointers it hands out point into these vectors, so a
// later AddRunner or AddResult can invalidate them.
class MemorySource : public ResultSource {
public:
    std::vector<RunnerInfo> runners;
    std::vector<ResultInfo> results;

    RunnerInfo& AddRunner(int id, const std::string& klass, int number = 0, int level = 0) {
        RunnerInfo r;
        r.id = id;
        r.klass = klass;
        // A number of 0 means the runner number defaults to the id, so AddRunner(3, "H21") gets
        // number 3.
        r.number = number ? number : id;
        r.resultlevel = level;
        r.firstname = "First" + std::to_string(id);
        r.lastname = "Last" + std::to_string(id);
        runners.push_back(r);
        return runners.back();
    }
    ResultInfo& AddResult(int runnerId, int day, int totaltime, int start = 0, int coursenr = 1) {
        ResultInfo r;
        r.runnerId = runnerId;
        r.eday = day;
        r.totaltime = totaltime;
        r.starttime = start;
        // Only totals from 0 up to just below 100000000 become a running time. For example, 30 *
        // 6000 keeps 180000, while -5999 or 400000000 + 240000 give time -1.
        r.time = totaltime >= 0 && totaltime < 100000000 ? totaltime : -1;
        r.coursenr = coursenr;
        results.push_back(r);
        return results.back();
    }

    const std::vector<RunnerInfo>& RunnersOfClass(const std::string& klass) override {
        // The returned reference must outlive this call, so the rows are kept in byClass_ and
        // cleared here on every call. A second call for the same class overwrites what the first
        // one returned.
        std::vector<RunnerInfo>& out = byClass_[klass];
        out.clear();
        for (const auto& r : runners)
            if (r.klass == klass) out.push_back(r);
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
        return out;
    }
    // Returns the first row matching runner and day and ignores the bool; it is nullptr when there
    // is none.
    const ResultInfo* DayResult(int runnerId, int day, bool) override {
        for (const auto& r : results)
            if (r.runnerId == runnerId && r.eday == day) return &r;
        return nullptr;
    }
    std::map<std::string, std::vector<RunnerInfo>> byClass_;  // rows handed out by class

    std::vector<ResultInfo> AllResults(int runnerId) override {
        std::vector<ResultInfo> out;
        for (const auto& r : results)
            if (r.runnerId == runnerId) out.push_back(r);
        return out;
    }
};

}  // namespace orv::test
