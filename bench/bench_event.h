// Shared by the benchmarks that drive the data server: a generated event made in a child
// process (its memory does not count towards the measured process), and the control codes of
// a race's courses.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/clock.h"
#include "orvalis/db/database.h"
#include "orvalis/db/event_generator.h"
#include "orvalis/db/statement.h"
#include "orvalis/db/tdm_data.h"

namespace orv::bench {

// Generates an event of `races` races (with their results when asked) into dir (which must
// exist); aborts when it fails.
inline void GenerateInChild(const std::string& dir, int races, int runners, int classes, uint32_t seed,
                            bool results = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            TdmData data = TdmData::Open(dir, "", races, SystemClock::Instance());
            GenerateOptions o;
            o.runners = runners;
            o.classes = classes;
            o.seed = seed;
            o.results = results;
            GenerateEvent(data, o);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

// Generates an event with results of `races` races into dir, unless the marker file says an
// earlier run (in a kept folder) did so already.
inline void GenerateWithResultsOnce(const std::string& marker, const std::string& dir, int races, int runners,
                                    int classes) {
    if (std::ifstream(marker)) return;
    TdmData data = TdmData::Open(dir, "", races, SystemClock::Instance());
    GenerateOptions o;
    o.runners = runners;
    o.classes = classes;
    o.seed = 2026;
    o.results = true;
    GenerateEvent(data, o);
    std::ofstream(marker) << "done\n";
}

// Course number -> its control codes in order, for the courses of one race.
inline std::map<int, std::vector<int>> CourseControls(Database& db, int race) {
    std::map<int, std::vector<int>> courses;
    Statement st = db.Prepare("SELECT * FROM Course WHERE eday=?1");
    st.Bind(1, race);
    while (st.Step()) {
        std::vector<int> codes;
        const int kp = st.Int("kp");
        for (int i = 1; i <= kp; ++i) codes.push_back(std::abs(st.Int("c" + std::to_string(i))));
        courses[st.Int("coursenr")] = codes;
    }
    return courses;
}

}  // namespace orv::bench
