// The relay data server's script: a relay event (type "R") with two classes of teams, some
// legs run, answering "a", "i", "k", "n" and "v" in the data-server line protocol, and making
// the next changeover on request (the "Z" line that a push client receives). Used by
// `vocamo-relay-sim`, Vocamo's tests and the screenshots.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "script_server.h"

namespace orv::tools {

struct RelayTeam {
    int number = 0;
    std::string name, club, shortText;
    std::vector<std::string> runners;
    std::vector<int> legTimes;  // hundredths, -1 for a leg not run yet
};

struct RelayClass {
    std::string name;
    std::vector<RelayTeam> teams;
};

class RelayScript {
public:
    // Zero time in seconds after midnight; seed chooses the times.
    explicit RelayScript(int zeroSeconds = 36000, unsigned seed = 1);

    void Handle(const std::string& line, ScriptServer::Session& session);
    // The "V" lines of a class.
    std::vector<std::string> VLines(const std::string& className);
    // Runs the next leg of the first team that has one left; returns its "Z" line (empty when
    // every team has finished).
    std::string NextChangeover();
    int ZeroSeconds() const { return zero_; }

private:
    std::mutex mutex_;
    int zero_;
    std::vector<RelayClass> classes_;
};

}  // namespace orv::tools
