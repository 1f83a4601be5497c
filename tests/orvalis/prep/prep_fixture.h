// A small event in a temporary folder for the preparation tests: classes with their class
// days, courses and runners added through the data module.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "orvalis/db/tdm_data.h"
#include "../../support/temp_dir.h"

namespace orv::test {

class PrepTest : public ::testing::Test {
protected:
    PrepTest() : clock_(LocalDateTime{2026, 6, 1, 9, 0, 0}) {}

    TdmData& Data() {
        if (!data_) {
            data_.emplace(TdmData::Open(dir_.Path(), "", races_, clock_, {true, 500}));
            data_->SetCurrentRace(1);
        }
        return *data_;
    }

    // A class; day d gets course courses[d-1], first start (seconds) and interval when given.
    int AddClass(const std::string& shortname, std::vector<int> courses = {}, int startSeconds = 0, int interval = 60,
                 std::string groupOrder = "") {
        ClassRow c;
        c.shortname = shortname;
        c.name = shortname;
        Data().InsertClass(c);
        for (int day = 1; day <= races_; ++day) {
            auto d = Data().FindClassDay(c.id, day);
            ClassDayRow after = *d;
            if (static_cast<size_t>(day) <= courses.size()) after.course_id = courses[static_cast<size_t>(day - 1)];
            after.starttime = startSeconds;
            after.interval = interval;
            after.grp_order = groupOrder;
            Data().UpdateClassDay(*d, after);
        }
        return c.id;
    }

    CourseRow AddCourse(int coursenr, int day, std::vector<int> controls, int startnr = 1) {
        CourseRow c = Data().NewCourse();
        c.coursenr = coursenr;
        c.eday = day;
        c.name = "C" + std::to_string(coursenr);
        c.startnr = startnr;
        c.kp = static_cast<int>(controls.size());
        for (size_t k = 0; k < controls.size(); ++k) c.c[k + 1] = controls[k];
        Data().InsertCourse(c);
        return c;
    }

    RunnerRow AddRunner(const std::string& cls, const std::string& club = "", int group = 0,
                        const std::string& startdays = "XXXXXXXXXXXXXX", int number = 0, const std::string& chip = "") {
        RunnerRow r = Data().NewRunner();
        r.firstname = "R" + std::to_string(++runners_);
        r.lastname = cls;
        r.class_ = cls;
        r.club = club;
        r.group = group;
        r.startdays = startdays;
        r.number = number;
        r.chipnr = chip;
        Data().InsertRunner(r);
        return r;
    }

    ResultRow ResultOf(const RunnerRow& r, int day = 1) { return *Data().FindResult(r.id, day); }

    // Sets a stored start of a runner's result of the day.
    void SetStart(const RunnerRow& r, int64_t start, int day = 1) {
        ResultRow before = ResultOf(r, day);
        ResultRow after = before;
        after.starttime = start;
        Data().UpdateResult(before, after);
    }

    TempDir dir_;
    FixedClock clock_;
    int races_ = 2;
    int runners_ = 0;
    std::optional<TdmData> data_;
};

// The shared IOF folder beside the repository.
inline std::string IofDir() {
    const char* src = std::getenv("ORV_SOURCE_DIR");
    return std::string(src ? src : ".") + "/../shared/iof";
}

}  // namespace orv::test
