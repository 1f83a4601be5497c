// Check lists: a text file of lines "title|query" (default "checklist.ovchk" in the program
// directory's "common" folder). The chosen queries run read-only — a query that would change
// anything is refused before it runs, since the file may come from anywhere — and the rows
// they return are collected as a report.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "orvalis/db/database.h"

namespace orv {

inline constexpr const char* kCheckListFileName = "checklist.ovchk";
inline constexpr const char* kNoErrors = "No errors";

struct CheckQuery {
    std::string title, sql;
};

class CheckListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The check list's lines that hold a "|"; throws CheckListError "No file" + path when missing.
std::vector<CheckQuery> LoadCheckList(const std::string& path);

// Runs the queries in order: "*** title ***" and one line per row (every field's text followed
// by ";") for each query that returns rows. A refused or failing query throws
// CheckListError naming its title; the queries after it are not run.
std::vector<std::string> RunCheckQueries(Database& db, const std::vector<CheckQuery>& queries);

}  // namespace orv
