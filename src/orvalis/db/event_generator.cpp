// The event generator: a seeded pseudo-random event built only through TdmData.
#include "orvalis/db/event_generator.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "orvalis/db/transaction.h"

namespace orv {

namespace {

constexpr std::array kMenFirstNames = {"Jaan", "Peeter", "Andres", "Toomas", "Mihkel", "Karl",
                                       "Martin", "Oskar", "Rasmus", "Siim", "Juhan", "Marek"};
constexpr std::array kWomenFirstNames = {"Mari", "Kati", "Liis", "Kadri", "Anna", "Eva",
                                         "Laura", "Sofia", "Maria", "Helen", "Emma", "Triin"};
constexpr std::array kLastNames = {"Tamm",  "Saar",   "Sepp",   "Mägi",   "Kask",  "Kukk",   "Rebane", "Ilves",
                                   "Pärn",  "Koppel", "Lepik",  "Kuusk",  "Raud",  "Oja",    "Lõhmus", "Kallas",
                                   "Nurk",  "Laur",   "Vaher",  "Org",    "Jõgi",  "Kangur", "Põder",  "Luik"};
constexpr std::array kClubs = {"Tartu OK", "Rakvere OK", "Harju KEK", "Kobras", "Ilves", "Orion",
                               "Saue Tammed", "Võru OK", "Peko", "Viljandi OK", "Lehola", "Sparta"};
constexpr std::array kAges = {21, 20, 18, 16, 14, 12, 10, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85};
constexpr std::array kLevels = {"", "A", "B", "E", "L", "K"};
constexpr std::array kPlaces = {"Tartu", "Otepää", "Kõrvemaa", "Haanja", "Pärnu", "Rakvere"};

class Rng {
public:
    explicit Rng(uint32_t seed) : gen_(seed) {}
    // Gives a value in the inclusive range lo..hi by taking the remainder of the mt19937 output;
    // Between(1, 100) is 1..100. hi must not be below lo. The standard fixes mt19937's sequence,
    // so a seed repeats on any platform.
    int Between(int lo, int hi) { return lo + static_cast<int>(gen_() % static_cast<uint32_t>(hi - lo + 1)); }
    // Chance(75) is true for a roll of 1..75.
    bool Chance(int percent) { return Between(1, 100) <= percent; }
    // The array must not be empty, since the index range is 0..size-1.
    template <class A>
    const auto& Pick(const A& a) { return a[static_cast<size_t>(Between(0, static_cast<int>(a.size()) - 1))]; }

private:
    std::mt19937 gen_;
};

// Even i gives a men's 'H' class and odd i a women's 'D' class of the same pair. Pairs step
// through the 18 ages, then the 6 levels, then numbered rounds: i=2 gives H20, i=36 (pair 18)
// gives H21A, and i=216 (pair 108) gives H212.
std::string ClassCode(int i) {
    const int pair = i / 2;
    const int age = kAges[static_cast<size_t>(pair % static_cast<int>(kAges.size()))];
    const char* level = kLevels[static_cast<size_t>(pair / static_cast<int>(kAges.size()) % kLevels.size())];
    std::string code = std::string(i % 2 == 0 ? "H" : "D") + std::to_string(age) + level;
    const int round = pair / static_cast<int>(kAges.size() * kLevels.size());
    if (round > 0) code += std::to_string(round + 1);
    return code;
}

// Card numbers of the common card series.
std::string ChipNumber(Rng& rng) {
    // Picks one of five number ranges with equal chance, then a number inside it.
    switch (rng.Between(0, 4)) {
        case 0: return std::to_string(rng.Between(100000, 499999));    // SI5
        case 1: return std::to_string(rng.Between(1000000, 1999999));  // SI9
        case 2: return std::to_string(rng.Between(2000000, 2999999));  // SI8
        case 3: return std::to_string(rng.Between(4000000, 4999999));  // pCard
        default: return std::to_string(rng.Between(7000000, 9999999)); // SI10 / SI11 / SIAC
    }
}

void SetupRaces(TdmData& data, Rng& rng) {
    // Each row is copied so that UpdateEvent receives both the row as read and the changed copy.
    // The start time is 10 * 3600 seconds and the maximum time is 3 hours.
    for (EventRow before : data.ReadEvents()) {
        EventRow e = before;
        e.name = "Generated Cup, race " + std::to_string(e.eday);
        e.place = rng.Pick(kPlaces);
        e.edate = Date{2026, 6, 10 + e.eday};
        e.etime = 10 * 3600;
        e.coursemaster = std::string(rng.Pick(kMenFirstNames)) + " " + rng.Pick(kLastNames);
        e.maxtime = 3 * 3600;
        data.UpdateEvent(before, e);
    }
}

// Courses of one race; returns their numbers.
std::vector<int> MakeCourses(TdmData& data, Rng& rng, int race, int count) {
    std::vector<int> numbers;
    // NewCourse and InsertCourse run with `race` as the current race.
    data.SetCurrentRace(race);
    for (int k = 0; k < count; ++k) {
        CourseRow c = data.NewCourse();
        // The letter follows k and gets a number after 26 courses, then the race is appended; k=0
        // in race 2 gives "A-2" and k=27 gives "B1-2".
        c.name = std::string(1, static_cast<char>('A' + k % 26)) + (k >= 26 ? std::to_string(k / 26) : "") + "-" +
                 std::to_string(race);
        c.kp = rng.Between(6, 24);
        int64_t total = 0;
        // Controls use indexes 1..kp of c, l and n, and l[kp+1] holds the leg to the finish. km
        // adds up all legs including that last one, and climb is km / 40, so a km of 4000 gives a
        // climb of 100.
        for (int i = 1; i <= c.kp; ++i) {
            c.c[static_cast<size_t>(i)] = rng.Between(31, 250);
            c.l[static_cast<size_t>(i)] = rng.Between(90, 900);
            c.n[static_cast<size_t>(i)] = "K" + std::to_string(c.c[static_cast<size_t>(i)]);
            total += c.l[static_cast<size_t>(i)];
        }
        c.l[static_cast<size_t>(c.kp + 1)] = rng.Between(60, 250);
        c.km = total + c.l[static_cast<size_t>(c.kp + 1)];
        c.climb = static_cast<int>(c.km / 40);
        c.startnr = rng.Between(1, 2);
        c.to_start_m = std::to_string(rng.Between(2, 15) * 100);
        data.InsertCourse(c);
        numbers.push_back(c.coursenr);
    }
    return numbers;
}

// course and firstStart hold one entry per race at index race-1, filled in race order.
struct ClassPlan {
    std::string code;
    std::vector<int> course;     // per race (index race-1)
    std::vector<int> firstStart;  // per race, seconds after the zero time
    int interval = 120;
};

// Fills a result of race `race` with a plausible run (or a DNS / DNF / mispunch).
void MakeResult(TdmData& data, Rng& rng, const CourseRow* course, ResultRow& r) {
    // One roll picks the outcome: 1..3 did not start, 4..5 did not finish with one missing punch,
    // 6..8 finish with status 4, and 9..100 finish normally. A negative start time also gives "did
    // not start".
    const int roll = rng.Between(1, 100);
    if (roll <= 3 || r.starttime < 0) {
        data.SetResultStatus(r, 7);  // did not start
        return;
    }
    // Split times are stored as ZeroTime(0, true) plus t, and t starts from the runner's start
    // time.
    const int zero = data.ZeroTime(0, true);
    int64_t t = r.starttime;
    // A leg of l metres takes l * pace / 10 hundredths, plus up to 3000 hundredths extra; 500 m at
    // pace 600 gives 30000 hundredths.
    const int pace = rng.Between(300, 900);  // hundredths per 10 m
    int n = 0;
    const bool mispunch = roll <= 8;
    const int missing = course && course->kp > 0 ? rng.Between(1, course->kp) : 0;
    // The loop stops at kMaxSplits, and without a course no splits are written.
    for (int i = 1; course && i <= course->kp && n < kMaxSplits; ++i) {
        t += int64_t{course->l[static_cast<size_t>(i)]} * pace / 10 + rng.Between(0, 3000);
        SplitEntry& s = r.splits[static_cast<size_t>(++n)];
        s.nr = course->c[static_cast<size_t>(i)];
        if (mispunch && i == missing) {
            s.time = -1;
            s.status = 3;
        } else {
            s.time = zero + t;
            s.status = 1;
        }
    }
    // The remaining split slots are cleared, so entries already in the row do not survive past the
    // new punch list.
    for (int k = n + 1; k <= kMaxSplits; ++k) r.splits[static_cast<size_t>(k)] = SplitEntry{};
    if (roll <= 5) {
        data.SetResultStatus(r, 3);  // did not finish
        return;
    }
    // Without a course, a finish leg of 200 is assumed.
    const int lastLeg = course ? course->l[static_cast<size_t>(course->kp + 1)] : 200;
    t += int64_t{lastLeg} * pace / 10;
    // t is passed on the start-time scale, because it began at r.starttime; it is not only the
    // running time.
    data.SetResultTime(r, static_cast<int>(t), 1, false);
    // A mispunch still gets its time first, and then status 4 replaces the status.
    if (mispunch) data.SetResultStatus(r, 4);
}

}  // namespace

GenerateReport GenerateEvent(TdmData& data, const GenerateOptions& o) {
    Rng rng(o.seed);
    GenerateReport rep;
    const int races = data.Races();
    const int classCount = std::max(1, o.classes);
    // The course count is about a third of the classes, never more than the classes and at least
    // 1: 12 classes give 4, and 2 classes give min(2, 1) = 1.
    const int coursesPerRace = std::max(1, std::min(classCount, (classCount + 2) / 3));
    // Races, courses and classes in one transaction: one disk sync instead of one per row.
    Transaction setup(data.ResultsDb());
    SetupRaces(data, rng);

    std::vector<std::vector<int>> courses(static_cast<size_t>(races));
    for (int race = 1; race <= races; ++race) {
        courses[static_cast<size_t>(race - 1)] = MakeCourses(data, rng, race, coursesPerRace);
        rep.courses += coursesPerRace;
    }

    std::vector<ClassPlan> plans;
    for (int i = 0; i < classCount; ++i) {
        ClassRow c;
        c.shortname = ClassCode(i);
        c.name = (i % 2 == 0 ? "Men " : "Women ") + c.shortname.substr(1);
        c.sex = i % 2 == 0 ? "M" : "F";
        c.fee1 = 1500;
        c.fee2 = 2000;
        c.prizes = 3;
        data.InsertClass(c);
        // The start interval is 60 or 120 with equal chance, and it is kept for every race of the
        // class.
        ClassPlan plan{c.shortname, {}, {}, rng.Chance(50) ? 60 : 120};
        for (int race = 1; race <= races; ++race) {
            const auto& list = courses[static_cast<size_t>(race - 1)];
            // Classes share the race's courses round-robin, so class i runs list[i % size].
            const int course = list[static_cast<size_t>(i % static_cast<int>(list.size()))];
            // The first start is 0..3600 in steps of 300.
            const int first = rng.Between(0, 12) * 300;
            // *d is used without a check, so a class day must exist for every race once
            // InsertClass has run.
            auto d = data.FindClassDay(c.id, race);
            ClassDayRow after = *d;
            after.course_id = course;
            after.starttime = first;
            after.interval = plan.interval;
            after.ready = true;
            data.UpdateClassDay(*d, after);
            plan.course.push_back(course);
            plan.firstStart.push_back(first);
        }
        plans.push_back(std::move(plan));
    }
    rep.classes = classCount;
    setup.Commit();

    // Runners, with the next free start slot of their class in every race.
    std::vector<int> starters(plans.size(), 0);
    // Courses are read only after setup.Commit. courseRows is not changed after this loop, so the
    // pointers that findCourse returns stay valid. The search is linear by coursenr over every
    // race.
    std::vector<CourseRow> courseRows;
    for (int race = 1; race <= races; ++race)
        for (const CourseRow& c : data.ReadCourses(race)) courseRows.push_back(c);
    auto findCourse = [&](int nr) -> const CourseRow* {
        for (const CourseRow& c : courseRows)
            if (c.coursenr == nr) return &c;
        return nullptr;
    };

    // done advances in the inner loop, so each transaction holds up to `batch` runners; with
    // o.runners <= 0 no transaction is opened.
    const int batch = std::max(1, o.batch);
    for (int done = 0; done < o.runners;) {
        Transaction tx(data.ResultsDb());
        for (int k = 0; k < batch && done < o.runners; ++k, ++done) {
            // The class is picked at random, and the runner's sex follows its code's first letter.
            const size_t cls = static_cast<size_t>(rng.Between(0, static_cast<int>(plans.size()) - 1));
            RunnerRow r = data.NewRunner();
            const bool man = plans[cls].code[0] == 'H';
            r.firstname = man ? rng.Pick(kMenFirstNames) : rng.Pick(kWomenFirstNames);
            r.lastname = rng.Pick(kLastNames);
            r.club = rng.Pick(kClubs);
            r.class_ = plans[cls].code;
            r.chipnr = ChipNumber(rng);
            r.number = done + 1;
            r.sex = man ? "M" : "F";
            // Days stop at 28 so that every month gives a valid date.
            r.birthday = Date{rng.Between(1940, 2016), rng.Between(1, 12), rng.Between(1, 28)};
            r.codenr = 10000 + done;
            data.InsertRunner(r);
            // Slots count up per class; the start time is (first start + slot * interval) * 100,
            // so a first start of 600, slot 3 and interval 120 give 96000.
            const int slot = starters[cls]++;
            for (ResultRow before : data.ReadResults(r.id)) {
                ResultRow after = before;
                const ClassPlan& p = plans[cls];
                after.starttime = (int64_t{p.firstStart[static_cast<size_t>(before.eday - 1)]} +
                                   int64_t{slot} * p.interval) * 100;
                if (o.results && rng.Chance(o.resultPercent)) {
                    // The result's race is made current before MakeResult runs.
                    data.SetCurrentRace(before.eday);
                    MakeResult(data, rng, findCourse(after.coursenr), after);
                    ++rep.results;
                }
                data.UpdateResult(before, after);
            }
            ++rep.runners;
        }
        tx.Commit();
    }
    // Race 1 is left current whatever race was current before.
    data.SetCurrentRace(1);
    return rep;
}

}  // namespace orv
