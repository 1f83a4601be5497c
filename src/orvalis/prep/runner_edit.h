// One runner without the window, as the check-in desk edits it: found by bib number (or id),
// and its chip, class, club and bib changed through the data module's record rules (a new class
// moves the runner's results and gives them the class's course, a new bib is copied to them).
// A class the event does not have and a chip another runner carries are refused.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvalis/db/tdm_data.h"

namespace orv {

class RunnerEditError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunnerChange {
    std::optional<std::string> chip, className, club;
    std::optional<int> number;
};

// The runner with that bib; nullopt when none. Throws RunnerEditError when several carry it.
std::optional<RunnerRow> FindRunnerByNumber(TdmData& data, int number);

// Saves the change and returns the runner as saved. Throws RunnerEditError, DbError.
RunnerRow ChangeRunner(TdmData& data, const RunnerRow& before, const RunnerChange& change);

// The runner's fields and, per race, the result row's start, finish, time and status.
std::vector<std::string> RunnerLines(TdmData& data, const RunnerRow& r);

}  // namespace orv
