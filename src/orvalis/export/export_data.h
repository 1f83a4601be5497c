// What the IOF XML export reads from the event, in one pass per table: the races, classes
// with their class days, courses, runners and every result row with its split columns (as
// far as they are used). It is also the result source the totals list is gathered from.
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "orvalis/db/rows.h"
#include "orvalis/db/tdm_data.h"
#include "orvalis/results/result_source.h"

namespace orv {

// One Result row: the columns the exports read, and the split columns 1..n up to the first
// unused slot (status 0 or 9).
struct ExportResultRow {
    int runnerId = 0;
    int eday = 0;
    int number = 0;
    int coursenr = 0;
    int starttime = -1, finishtime = -1, time = -1, totaltime = -1;
    int place = -1;
    int points = 0;
    std::span<const SplitEntry> columns;
};

// Once read, the data does not change: every call but DayResult() only reads, so several
// threads may write parts of a list from it at once.
class ExportData : public ResultSource {
public:
    // Reads the event. Throws DbError.
    explicit ExportData(TdmData& tdm);

    const std::vector<EventRow>& Events() const { return events_; }
    const EventRow* Event(int race) const;
    // Zero time of the race in 1/100 s (0 when the race has no row or no time).
    int ZeroTime(int race) const;
    const ClassRow* Class(const std::string& shortname) const;
    // The classes a list of all runners is gathered in: the Class table's order, then the
    // classes of runners that are not in the table, by name.
    std::vector<std::string> AllRunnerClasses() const;
    // The course number of the class on the race, 0 when none.
    int ClassCourse(int classId, int race) const;
    // The class short names that run the course on the race, in class order.
    std::vector<std::string> ClassesOfCourse(int coursenr, int race) const;
    const CourseRow* Course(int coursenr) const;
    std::vector<const CourseRow*> CoursesOfRace(int race) const;
    // The runner with the columns the exports write: id, number, names, ids, chip, birthday,
    // class, club, country, sex, organization and result level.
    const RunnerRow* Runner(int id) const;
    // The runner's result rows, one per race, by race.
    std::span<const ExportResultRow> RowsOf(int runnerId) const;
    static const ExportResultRow* RowOfRace(std::span<const ExportResultRow> rows, int race);
    const ExportResultRow* Row(int runnerId, int race) const { return RowOfRace(RowsOf(runnerId), race); }

    const std::vector<RunnerInfo>& RunnersOfClass(const std::string& klass) override;
    const ResultInfo* DayResult(int runnerId, int day, bool withSplits) override;
    std::vector<ResultInfo> AllResults(int runnerId) override;

private:
    void LoadResults(Database& db);

    std::vector<EventRow> events_;
    std::vector<ClassRow> classes_;
    std::map<std::pair<int, int>, int> classCourse_;  // (class id, race) -> course number
    std::vector<CourseRow> courses_;
    std::unordered_map<int, size_t> courseIndex_;  // coursenr -> courses_ index (the first)
    std::vector<RunnerRow> runners_;
    std::map<std::string, std::vector<RunnerInfo>> runnersByClass_;
    // The first row by id of each runner and race, ordered by runner and race. The split
    // columns of every row lie in splits_.
    std::vector<ExportResultRow> rows_;
    std::vector<SplitEntry> splits_;
    // What belongs to a runner id, found with one look-up: its runners_ index and its rows.
    // The ids 0..n of an event are mostly all in use: they index an array (kept small in the
    // processor's cache), any others a hash table.
    struct RunnerSlot {
        size_t runner = SIZE_MAX;
        size_t firstRow = 0, rowCount = 0;
    };
    const RunnerSlot* Slot(int id) const;
    RunnerSlot& SlotFor(int id);
    std::vector<RunnerSlot> denseSlots_;
    std::unordered_map<int, RunnerSlot> otherSlots_;
    ResultInfo dayRow_;
};

}  // namespace orv
