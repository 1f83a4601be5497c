// The live results of the web service, beyond the runner commands: the class list, one
// class's result list of a race as JSON (places as in the result lists), and the events of
// the result stream built from the data server's notifications ("Z number;time;kind;status").
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvalis/db/database.h"
#include "orvalis/results/result_source.h"

namespace orv {

// One notification of the data server. kind -2 card readout, -1 finish time or penalty
// entered by hand, -3 start time entered by hand.
struct LiveNotification {
    int number = 0;
    int time = -1;
    int kind = 0;
    int status = 0;
};

// Reads a "Z" line; nullopt for anything else.
std::optional<LiveNotification> ParseNotification(std::string_view line);

struct LiveRow {
    int id = 0;
    int number = 0;
    std::string place;  // "1.", "" for a status
    std::string name, club, klass;
    std::string result;  // result text ("41:05", "DNF")
    int time = -1;       // the TimeValue of the list
    std::string behind;  // "+2:13", empty for the leader and for a status
};

// The class's list of the race as the result list shows it: sorted, ties sharing a place,
// runners without a result yet left out. fracLen: digits of hundredths (0..2).
std::vector<LiveRow> ClassResults(ResultSource& source, const std::string& klass, int race, int fracLen);

// [{"name":"H21","runners":12},…] in the order of the Class table.
std::string ClassesJson(Database& db);

// One row as the lists and the stream events carry it: {"place":…,"id":…,"nr":…,…}.
std::string LiveRowJson(const LiveRow& row);

// {"race":1,"class":"H21","results":[{"place":"1.","nr":…,"name":…,…},…]}
std::string ResultsJson(int race, const std::string& klass, const std::vector<LiveRow>& rows);

// The event sent on the result stream for a notification: the runner (by number) with
// class, club, result text and place in the class, {"nr":…,"kind":…,"name":…,…}; the
// runner fields are left out when no runner has that number. Reads the runner's class anew;
// the web service keeps its LiveStandings instead.
std::string StreamEventJson(Database& db, const LiveNotification& n, int race, int fracLen);

// One Server-Sent Events message: "id: N", "event: NAME" and one "data:" line per line of data.
std::string SseMessage(uint64_t id, std::string_view event, std::string_view data);

}  // namespace orv
