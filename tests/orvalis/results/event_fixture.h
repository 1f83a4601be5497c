// A small two-race event in a temporary folder, built through the data module: two classes
// on courses with controls, runners with ties, statuses, a level-9 runner, a vacant place,
// a club named "<b>", and split punches with an out-of-order punch and a missing control.
#pragma once
#include <filesystem>
#include <string>

#include "common/clock.h"
#include "orvalis/db/tdm_data.h"

namespace orv::test {

class ListEventFixture {
public:
    ListEventFixture();
    ~ListEventFixture();
    TdmData& Data() { return *tdm_; }
    const std::string& Dir() const { return dir_; }
    const FixedClock& Clock() const { return clock_; }

    // Runner with results: times are running times from the start (1/100 s), -1 = none.
    struct Punch {
        int code, secondsAfterStart, status;
    };
    int AddRunner(const std::string& first, const std::string& last, const std::string& klass, const std::string& club,
                  int number, int level = 0);
    void SetResult(int runnerId, int race, int start, int time, int status, std::initializer_list<Punch> punches = {});

private:
    std::string dir_;
    FixedClock clock_;
    std::unique_ptr<TdmData> tdm_;
};

}  // namespace orv::test
