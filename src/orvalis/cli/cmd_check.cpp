// orvalis-cli check: the queries of a check list run on the event, as the competitors
// window's "Check" does; their rows, or "No errors".
#include <iostream>

#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/prep_event.h"
#include "orvalis/prep/check_list.h"
#include "orvalis/db/event_database.h"

namespace orv::cli {

// Without --list, the queries come from the check-list file in the program directory's "common"
// folder.
int RunCheck(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--list", "--only", "--program-dir"}, {});
    if (a.positional.size() != 1) throw UsageError{"check needs exactly one EVENT_DIR"};
    PrepContext ctx = OpenPrepEvent(a.positional[0], a.Value("--program-dir"));
    const std::string path =
        a.Value("--list").value_or(JoinPath(JoinPath(ctx.event.programDir, "common"), kCheckListFileName));
    std::vector<CheckQuery> queries = LoadCheckList(path);
    // --only keeps the order of the titles given, not the list's order. Every query with a
    // matching title is taken, and one unknown title aborts with a usage error.
    if (a.Value("--only")) {
        std::vector<CheckQuery> chosen;
        for (const std::string& title : SplitCommaList(*a.Value("--only"))) {
            bool found = false;
            for (const CheckQuery& q : queries) {
                if (q.title != title) continue;
                chosen.push_back(q);
                found = true;
            }
            if (!found) throw UsageError{"the check list has no query \"" + title + "\""};
        }
        queries = std::move(chosen);
    }
    const std::vector<std::string> lines = RunCheckQueries(ctx.data.ResultsDb(), queries);
    // The exit status is 0 whether or not rows were found.
    if (lines.empty()) std::cout << kNoErrors << "\n";
    for (const std::string& l : lines) std::cout << l << "\n";
    return 0;
}

}  // namespace orv::cli
