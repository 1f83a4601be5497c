// Relay event data and the replies of the relay data server.
#include "relay_script.h"

#include <chrono>
#include <ctime>

namespace orv::tools {

namespace {

const char* const kFirst[] = {"Mart", "Liis", "Jaan", "Kadri", "Toomas", "Eva", "Peeter", "Anu", "Rein", "Mari"};
const char* const kLast[] = {"Tamm", "Saar", "Sepp", "Kask", "Mägi", "Rebane", "Ilves", "Lepp", "Kuusk", "Pärn"};
const char* const kClubs[] = {"Tartu OK", "Rakvere OK", "Kobras", "Põlva Kobras", "Ilves", "Saue OK", "Viljandi",
                              "Harju OK", "Lehola", "Tallinna OK", "Pärnu OK", "Haapsalu"};

// Converts local clock time to hundredths since midnight, so 10:00:05 gives (36000 + 5) × 100 =
// 3600500.
int TimeOfDayNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 100;
}

}  // namespace

// The times come only from the seed through the generator below, so the same seed always builds
// the same event.
RelayScript::RelayScript(int zeroSeconds, unsigned seed) : zero_(zeroSeconds) {
    unsigned state = seed;
    // One linear congruential step; the upper bits of the state are taken modulo n, giving 0 to n
    // − 1.
    auto next = [&state](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    const struct {
        const char* name;
        int teams;
        int legs;
    } plan[] = {{"M21", 12, 3}, {"W21", 9, 3}};
    int number = 101;
    for (const auto& p : plan) {
        RelayClass c;
        c.name = p.name;
        for (int t = 0; t < p.teams; ++t) {
            RelayTeam team;
            team.number = number++;
            team.club = kClubs[static_cast<size_t>(t) % 12];
            team.name = team.club + " " + std::to_string(1 + t / 12);
            team.shortText = "EST";
            // The first three teams of a class have every leg run, teams 3–7 have two, and the
            // rest have one. Legs not run hold -1.
            const int done = t < 3 ? 3 : (t < 8 ? 2 : 1);
            for (int leg = 0; leg < p.legs; ++leg) {
                team.runners.push_back(std::string(kFirst[next(10)]) + " " + kLast[next(10)]);
                // Run legs last 2400 + 0..899 seconds, stored ×100 as hundredths, so between 40:00
                // and 54:59.
                team.legTimes.push_back(leg < done ? (2400 + static_cast<int>(next(900))) * 100 : -1);
            }
            c.teams.push_back(team);
        }
        classes_.push_back(c);
    }
}

// Each team's line carries one runner;time pair per leg, with -1 times included. An unknown class
// name gives no lines.
std::vector<std::string> RelayScript::VLines(const std::string& className) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (const auto& c : classes_) {
        if (c.name != className) continue;
        for (const auto& t : c.teams) {
            std::string l = "V " + std::to_string(t.number) + ";0;0;" + t.name + ";" + t.club + ";" + t.shortText + ";";
            for (size_t i = 0; i < t.runners.size(); ++i) l += t.runners[i] + ";" + std::to_string(t.legTimes[i]) + ";";
            lines.push_back(l);
        }
    }
    return lines;
}

// Teams are walked in class order, and the first leg still at -1 is run. Every earlier leg of that
// team has a time, so `before` sums only run legs. The first call takes leg 3 of team 104: 104 % 7
// = 6 gives 2500 + 360 = 2860 s, so the line starts "Z 3104;".
std::string RelayScript::NextChangeover() {
    // The lock is taken because this runs on the main thread while sessions call Handle on their
    // own threads.
    std::lock_guard lock(mutex_);
    for (auto& c : classes_)
        for (auto& t : c.teams)
            for (size_t leg = 0; leg < t.legTimes.size(); ++leg) {
                if (t.legTimes[leg] >= 0) continue;
                int before = 0;
                for (size_t k = 0; k < leg; ++k) before += t.legTimes[k];
                t.legTimes[leg] = (2500 + static_cast<int>(t.number % 7) * 60) * 100;
                const int clock = zero_ * 100 + before + t.legTimes[leg];
                return "Z " + std::to_string(leg + 1) + std::to_string(t.number) + ";" + std::to_string(clock) + ";-2;0";
            }
    return {};
}

// Commands need a space after their letter, so a bare letter gets "ERR". Lists end with an "L"
// line giving their count.
void RelayScript::Handle(const std::string& line, ScriptServer::Session& session) {
    const std::string arg = line.size() > 2 ? line.substr(2) : std::string();
    if (line.rfind("n ", 0) == 0) {
        session.SendLine("OK");
    } else if (line.rfind("a ", 0) == 0) {
        session.SendLine("A " + std::to_string(TimeOfDayNow()));
    } else if (line.rfind("i ", 0) == 0) {
        session.SendLine("I 1;2026-06-14;Tartu;Demo relay;" + std::to_string(zero_) + ";0;R;");
    } else if (line.rfind("k ", 0) == 0) {
        std::lock_guard lock(mutex_);
        for (const auto& c : classes_) session.SendLine("K " + c.name + ";1;7400;18;120");
        session.SendLine("L " + std::to_string(classes_.size()));
    } else if (line.rfind("v ", 0) == 0) {
        const size_t semi = arg.find(';');
        // The class name is the text after the first ';', or the whole argument if there is none.
        // VLines takes the non-recursive mutex itself, so this branch must not hold it.
        const auto lines = VLines(semi == std::string::npos ? arg : arg.substr(semi + 1));
        for (const auto& l : lines) session.SendLine(l);
        session.SendLine("L " + std::to_string(lines.size()));
    } else {
        session.SendLine("ERR");
    }
}

}  // namespace orv::tools
