// What the list writers read from the event besides the result list: event and course
// texts, course data for split headers, class prizes, zero times and the start list rows.
// DbReportData implements it over the event database.
#pragma once
#include <string>
#include <vector>

#include "orvalis/results/result_source.h"

namespace orv {

// The two lines of a split list's control header.
struct CourseHeaderLines {
    std::string controls;  // the control cells
    std::string names;     // the control-name line
};

// One row of the start list queries (runner joined with one of its result rows).
struct StartRow {
    int number = 0;
    std::string name;  // first name + " " + last name
    std::string club, country, organization;
    int codenr = 0;
    std::string codestr, chipnr, klass;
    int coursenr = 0;
    int starttime = -1;
    int eday = 0;
};

// The orders of the start list queries.
enum class StartQuery {
    DayByClass,      // one race, by class, start time, number
    AllDaysByClass,  // every race, by class, number, race
    DayByStart,      // one race, by start time, number
    AllDaysByClub,   // every race, by club, number, race
    DayByCourse,     // one race, by course number, number
    MinuteList,      // one race, runners with a start time, by start time, number
};

class ReportData : public ResultSource {
public:
    // Texts of the data module (HTML; dates in the date form of the event).
    virtual std::string EventHeaderHtml(int race) = 0;
    virtual std::string CourseInfo(int coursenr, bool withStart) = 0;
    virtual std::string CourseName(int coursenr) = 0;
    virtual CourseHeaderLines CourseHeader(int coursenr, int width, bool html) = 0;
    // Leg length l<i> of the course; 0 when the course or the leg does not exist.
    virtual int CourseLegLength(int coursenr, int i) = 0;
    virtual int CourseControlCount(int coursenr) = 0;
    virtual int ClassCourse(const std::string& klass, int race) = 0;
    virtual int ClassPrizes(const std::string& klass) = 0;
    // Zero time of the race in 1/100 s, 0 when the race has no row.
    virtual int ZeroTime(int race) = 0;
    virtual std::vector<StartRow> StartRows(StartQuery query, int race) = 0;
};

}  // namespace orv
