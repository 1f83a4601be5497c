// The fixture event of the list writer tests.
#include "event_fixture.h"

#include <atomic>
#include <unistd.h>

namespace orv::test {

namespace {
// The process id plus a process-wide counter gives each fixture its own folder. remove_all first
// clears whatever an earlier run with the same id left there.
std::string NewTempDir() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("orv_results_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Controls fill the 1-based slots c[1..kp], each named "K" plus the code's absolute value. Legs
// fill l[1..] and are summed into km: "Long" has 300 + 400 + 500 + 200 = 1400. There is one leg
// more than there are controls.
CourseRow Course(int race, int nr, const std::string& name, std::initializer_list<int> codes,
                 std::initializer_list<int> legs) {
    CourseRow c;
    c.eday = race;
    c.coursenr = nr;
    c.name = name;
    c.km = 0;
    int i = 0;
    for (int code : codes) {
        ++i;
        c.c[i] = code;
        c.n[i] = "K" + std::to_string(code < 0 ? -code : code);
    }
    c.kp = i;
    i = 0;
    for (int l : legs) {
        c.l[++i] = l;
        c.km += l;
    }
    c.climb = 40;
    return c;
}
}  // namespace

// Builds both races with a fixed clock: event rows with name, place and date, three courses, and
// two classes whose class-day rows point at one course per race.
ListEventFixture::ListEventFixture()
    : dir_(NewTempDir()), clock_(LocalDateTime{2026, 5, 2, 18, 30, 0, 0}) {
    tdm_ = std::make_unique<TdmData>(TdmData::Open(dir_, "", 2, clock_));
    TdmData& t = *tdm_;
    const char* names[] = {"Spring Cup", "Spring Cup Long"};
    for (int race = 1; race <= 2; ++race) {
        EventRow before = *t.ReadEvent(race);
        EventRow after = before;
        after.name = names[race - 1];
        after.place = "Pine Forest";
        after.edate = Date{2026, 5, race};
        // etime is in seconds from midnight, so race 1 has its zero time at 10:00 and race 2 at
        // 11:00.
        after.etime = (9 + race) * 3600;  // 10:00 and 11:00
        after.coursemaster = "Anna Setter";
        t.UpdateEvent(before, after);
    }
    CourseRow c1 = Course(1, 1, "Long", {31, 32, 33}, {300, 400, 500, 200});
    CourseRow c2 = Course(1, 2, "Short", {41, 42}, {250, 350, 150});
    CourseRow c3 = Course(2, 3, "Day2", {51, 52}, {600, 700, 100});
    t.InsertCourse(c1);
    t.InsertCourse(c2);
    t.InsertCourse(c3);
    struct {
        const char* shortname;
        int course1, course2, prizes;
    } classes[] = {{"H21", 1, 3, 3}, {"D21", 2, 3, 2}};
    for (const auto& k : classes) {
        ClassRow c;
        c.name = k.shortname;
        c.shortname = k.shortname;
        c.prizes = k.prizes;
        t.InsertClass(c);
        for (int race = 1; race <= 2; ++race) {
            // The class-day row for each race is read back after InsertClass and changed through a
            // before/after pair, like every other update here.
            ClassDayRow before = *t.FindClassDay(c.id, race);
            ClassDayRow after = before;
            after.course_id = race == 1 ? k.course1 : k.course2;
            t.UpdateClassDay(before, after);
        }
    }
}

// Destroys the data module before deleting the folder it works in. Errors from the removal are
// ignored.
ListEventFixture::~ListEventFixture() {
    tdm_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// The chip number is derived from the bib, so number 101 gets chip "500101".
int ListEventFixture::AddRunner(const std::string& first, const std::string& last, const std::string& klass,
                            const std::string& club, int number, int level) {
    RunnerRow r = tdm_->NewRunner();
    r.firstname = first;
    r.lastname = last;
    r.class_ = klass;
    r.club = club;
    r.number = number;
    r.resultlevel = level;
    r.chipnr = std::to_string(500000 + number);
    r.country = "EST";
    tdm_->InsertRunner(r);
    return r.id;
}

// Times are in 1/100 s. finishtime is start + time, or -1 with no time. The total encodes the
// status: 7 gives 700000000, 9 gives -1, and anything else gives time + status × 100000000, so
// status 4 with 25:00 is 400150000.
void ListEventFixture::SetResult(int runnerId, int race, int start, int time, int status,
                             std::initializer_list<Punch> punches) {
    ResultRow before = *tdm_->FindResult(runnerId, race);
    ResultRow after = before;
    const int zero = tdm_->ZeroTime(race, true);
    after.starttime = start;
    after.status = status;
    after.time = time;
    after.finishtime = time >= 0 ? start + time : -1;
    if (status == 7)
        after.totaltime = 700000000;
    else if (status == 9)
        after.totaltime = -1;
    else
        after.totaltime = (time >= 0 ? time : 0) + status * 100000000LL;
    int n = 0;
    for (const Punch& p : punches) {
        ++n;
        // Punch seconds become absolute hundredths, zero + start + seconds × 100. A negative value
        // stays -1, marking a missing punch.
        after.splits[n] = {p.code, p.secondsAfterStart < 0 ? -1 : zero + start + p.secondsAfterStart * 100, p.status};
    }
    // Every slot after the given punches, up to 110, is reset to an empty {0, -1, 9}, so no
    // earlier result's splits survive.
    for (++n; n <= 110; ++n) after.splits[n] = {0, -1, 9};
    tdm_->UpdateResult(before, after);
}

}  // namespace orv::test
