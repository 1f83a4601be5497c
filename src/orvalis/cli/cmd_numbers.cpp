// orvalis-cli numbers: hand out bib numbers from the event's "numbers.txt".
#include <iostream>
#include <stdexcept>

#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/prep_event.h"
#include "orvalis/db/event_database.h"
#include "orvalis/prep/bib_numbers.h"

namespace orv::cli {

int RunNumbers(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--first", "--by", "--classes", "--program-dir"}, {"--all-classes"});
    if (a.positional.size() != 1) throw UsageError{"numbers needs exactly one EVENT_DIR"};
    const std::string by = a.Value("--by").value_or("class");
    NumberOrder order;
    if (by == "class") order = NumberOrder::Class;
    else if (by == "course") order = NumberOrder::Course;
    else if (by == "club") order = NumberOrder::Club;
    else if (by == "name") order = NumberOrder::Name;
    else if (by == "group") order = NumberOrder::Group;
    else throw UsageError{"--by is class, course, club, name or group"};
    // Only course order may run without --first. There the first course can take --first through
    // the ask callback below, and every other order requires it.
    if (order != NumberOrder::Course && !a.Value("--first")) throw UsageError{"numbers needs --first N"};
    // The fallback of 1 can only apply with --by course without --first. In that case the callback
    // never offers it, because it checks for --first itself.
    const int first = static_cast<int>(a.Number("--first", 1, 1, 999999));

    PrepContext ctx = OpenPrepEvent(a.positional[0], a.Value("--program-dir"));
    std::vector<std::string> classes;
    // A class list is needed only for class order. The other orders pass an empty list.
    if (order == NumberOrder::Class) {
        if (!a.Value("--classes") && !a.Flag("--all-classes"))
            throw UsageError{"numbers --by class needs --classes A,B or --all-classes"};
        classes = ClassesOption(a, ctx.data);
    }
    const std::string path = JoinPath(ctx.event.eventDir, kNumbersFileName);
    ListFile list = LoadListFile(path);
    // Later classes and courses continue from the next free line; the first course starts at
    // --first when given.
    bool firstAsked = false;
    // The callback answers once, for the first course, and only in course order when --first was
    // given. Every later call returns nullopt, so later courses continue from the next free line.
    const AskFirstNumber ask = [&](const std::string&) -> std::optional<int> {
        if (order != NumberOrder::Course || firstAsked || !a.Value("--first")) return std::nullopt;
        firstAsked = true;
        return first;
    };
    const NumbersOutcome out = AssignNumbers(ctx.data, list, order, first, classes, ask);
    // The number list is saved after AssignNumbers even when it reports an error. The partial
    // assignment is kept on disk before the error is thrown below.
    SaveListFile(path, list);
    std::cout << "Assigned: " << out.assigned << "\n";
    if (!out.error.empty()) throw std::runtime_error(out.error);
    return 0;
}

}  // namespace orv::cli
