// ReportData over the event database: runner and result rows read with bound parameters,
// the data module's event and course texts, and the storing of places ("Calc. place").
// A report reads every class of one or more races, so the runners and the result rows (with
// or without split columns) are each read in one sequential pass over their table and then
// served from memory for the lifetime of this object, as are the course and class texts;
// create a new one for every report.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "orvalis/db/tdm_data.h"
#include "orvalis/results/report_data.h"

namespace orv {

class DbReportData : public ReportData {
public:
    explicit DbReportData(TdmData& tdm);
    ~DbReportData() override;

    const std::vector<RunnerInfo>& RunnersOfClass(const std::string& klass) override;
    const ResultInfo* DayResult(int runnerId, int day, bool withSplits) override;
    void ExpectSplits() override { expectSplits_ = true; }
    std::vector<ResultInfo> AllResults(int runnerId) override;

    std::string EventHeaderHtml(int race) override { return tdm_.EventHeaderHtml(race); }
    std::string CourseInfo(int coursenr, bool withStart) override;
    std::string CourseName(int coursenr) override;
    CourseHeaderLines CourseHeader(int coursenr, int width, bool html) override;
    int CourseLegLength(int coursenr, int i) override;
    int CourseControlCount(int coursenr) override;
    int ClassCourse(const std::string& klass, int race) override;
    int ClassPrizes(const std::string& klass) override;
    int ZeroTime(int race) override { return tdm_.ZeroTime(race, true); }
    std::vector<StartRow> StartRows(StartQuery query, int race) override;

    // The class short names of the Class table, in table order.
    std::vector<std::string> ClassNames();
    // Stores places into Result.place of the race, one transaction for all.
    void StorePlaces(int race, const std::vector<std::pair<int, int>>& runnerPlaces);

private:
    struct Statements;
    TdmData& tdm_;
    std::unique_ptr<Statements> st_;
    // Result rows by race and runner (the first row by id when there are several).
    using DayRows = std::unordered_map<int, std::unordered_map<int, ResultInfo>>;
    void LoadRunners();
    void LoadResults(bool withSplits);

    bool expectSplits_ = false;
    bool runnersLoaded_ = false;
    std::unordered_map<std::string, std::vector<RunnerInfo>> runnersByClass_;
    size_t runnerCount_ = 0;  // rows of a race to expect once the runners are read
    bool plainLoaded_ = false, splitsLoaded_ = false;
    DayRows plainRows_, splitRows_;
    std::unordered_map<int, std::vector<ResultInfo>> allResults_;  // by runner, ordered by race
    // Course and class texts, asked for once per class and page: read once.
    std::unordered_map<int, std::string> courseNames_;
    std::map<std::pair<int, bool>, std::string> courseInfos_;
    std::map<std::tuple<int, int, bool>, CourseHeaderLines> courseHeaders_;
    std::map<std::pair<std::string, int>, int> classCourses_;
    std::unordered_map<int, int> controlCounts_;
    std::map<std::pair<int, int>, int> legLengths_;
};

}  // namespace orv
