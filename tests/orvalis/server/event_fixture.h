// A small event for the data-server tests: two races, three classes, courses with plain,
// marked and optional controls, and runners whose stored results cover the readout rules.
#pragma once
#include <filesystem>
#include <string>

#include "orvalis/db/database.h"

namespace orv::test {

// Race 1 zero time 10:00:00 (course 101: 31,32,33 legs 100..400; 102 marked 31,32,33;
// 103: 31,-40,32), race 2 zero time 11:00:00 (course 201: 31,32).
// Classes: H21 (101 / 201), D21 (102), M35 (103), X (103, no runners).
// Runners (number, chip, class, race-1 start, status):
//   1 "1001" H21 start 0 status 9       2 "1002" D21 start 0 status 9
//   3 "1003" H21 start 0 status 6       4 "1004" H21 start 0 status 4
//   5 "1005" H21 start -1 status 9      6 "1006" M35 start 6000 status 9
//   7 "1007" H21, no result row of race 1
// Every runner with a race-1 row also has a race-2 row (status 9, start 0).
class ServerEventFixture {
public:
    ServerEventFixture();
    ~ServerEventFixture();
    const std::string& Dir() const { return dir_; }
    Database& Db() { return db_; }
    // Runs SQL in the fixture's own connection (test set-up only).
    void Exec(const std::string& sql) { db_.Exec(sql); }
    int64_t QueryInt(const std::string& sql);
    std::string QueryText(const std::string& sql);

private:
    std::string dir_;
    Database db_;
};

}  // namespace orv::test
