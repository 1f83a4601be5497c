// Plain records of the event tables, one field per column with the column's name. Times of
// day are seconds after midnight (nullopt = empty), TimeValues are int64 hundredths,
// currency is int64 hundredths. A record with id 0 has not been saved yet.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/clock.h"
#include "orvalis/db/db_date.h"
#include "orvalis/db/schema.h"

namespace orv {
// The records carry the inline namespace "db" in their linkage names, so that a module with
// its own plain records of the same names elsewhere in orv cannot clash with them at link time.
inline namespace db {

struct EventRow {
    int eday = 0;
    std::string name, place;
    std::optional<Date> edate;
    std::optional<int> etime;  // zero time of the race
    std::string coursemaster;
    std::optional<int> maxtime;  // maximum running time as a duration
};

struct ClassRow {
    int id = 0;
    std::string name, shortname;
    int fryear = 0, toyear = 0;
    int64_t fee1 = 0, fee2 = 0;
    std::optional<Date> feedate1, feedate2;
    std::string rankingname;
    int prizes = 0;
    std::string sex;
};

struct ClassDayRow {
    int id = 0;
    int eday = 0;
    int class_id = 0;
    int course_id = 0;  // a Course.coursenr
    std::optional<int> starttime;
    bool ready = false;
    std::string grp_order;
    int interval = 0;
    std::optional<LocalDateTime> DrawDate;
};

struct CourseRow {
    int id = 0;
    std::string name;
    int64_t km = 0;
    int kp = 0;
    int climb = 0;
    int eday = 0;
    bool open = false, marked = false;
    int coursenr = 0;
    std::string to_start_m;
    int startnr = 0;
    std::string courseDescript;
    // Index i (1..105) is control i; index 0 is unused. l has a 106th leg (to the finish).
    std::array<int, kMaxControls + 1> c{};
    std::array<int, kMaxControls + 2> l{};
    std::array<std::string, kMaxControls + 1> n{};
};

struct RunnerRow {
    int id = 0;
    std::string firstname, lastname;
    int codenr = 0;
    std::string codestr, chipnr;
    std::optional<Date> birthday;
    std::string class_;  // column "class"
    std::string club, country, personalnr, address1, address2, zip, postcountry;
    int64_t fee = 0;
    std::optional<Date> entrydate, feedate;
    bool chip_rent = false;
    int group = 0;
    std::string email;
    bool send_email = false;
    std::string sex, bankref, phone, contact_phone, organization, startdays;
    int resultlevel = 0;
    int64_t ChipRentFee = 0;
    std::string RunnerNote;
    int number = 0;
};

struct SplitEntry {
    int nr = 0;
    int64_t time = -1;
    int status = 9;
};

struct ResultRow {
    int id = 0;
    int runner_id = 0;
    int number = 0;
    int eday = 0;
    int chip_type = 0;
    std::string class_;  // column "class"
    int coursenr = 0;
    int64_t starttime = -1, finishtime = -1, time = -1;
    int status = 9;
    bool oob = false;
    int points = 0;
    int penalty = 0;
    int64_t totaltime = -1;
    int place = -1;
    int64_t checktime = 0;
    std::optional<LocalDateTime> datatime;
    // Index 1..110 is split entry n; index 0 is unused.
    std::array<SplitEntry, kMaxSplits + 1> splits{};
};

struct RunnerdbRow {
    int id = 0;
    std::string firstname, lastname;
    int codenr = 0;
    std::string codestr, chipnr;
    std::optional<Date> birthday;
    std::string class_;
    std::string club, country, personalnr, address1, address2, zip, postcountry;
    int group = 0;
    std::string email;
    bool send_email = false;
    std::string sex;
    std::optional<Date> licencedate;
    std::string phone, organization;
};

}  // namespace db
}  // namespace orv
