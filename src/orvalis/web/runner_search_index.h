// The runner search held in memory for the web service: every runner's answer object built
// once, looked up by number and by the upper-case last name, chip number, club and class.
// It is rebuilt when the event database changed since it was read (SQLite's data_version, and
// after the service's own updates), so it answers exactly as the search statement would, in
// microseconds instead of a table scan per request.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orvalis/db/database.h"

namespace orv {

class RunnerSearchIndex {
public:
    // The same answer as SearchRunners(db, field, value). Throws DbError,
    // std::invalid_argument for an unknown field.
    std::string Search(Database& db, char field, std::string_view rawValue);
    // The next search reads the runners again (after an update through this connection).
    void Invalidate() { loaded_ = false; }

private:
    void Load(Database& db);

    bool loaded_ = false;
    int64_t version_ = -1;
    std::vector<std::string> objects_;  // answer objects in start-number order
    std::unordered_map<int, std::vector<int>> byNumber_;
    std::unordered_map<std::string, std::vector<int>> byText_[4];  // last name, chip, club, class
};

}  // namespace orv
