// The list of orvalis-cli commands. A new command is one file with its Run function and one
// line here.
#include "orvalis/cli/cli_command.h"

namespace orv::cli {

int RunNew(const std::vector<std::string>& args);
int RunGenerate(const std::vector<std::string>& args);

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands{
        {"new", "EVENT_DIR [--races N] [--program-dir DIR]", RunNew},
        {"generate",
         "EVENT_DIR --runners N [--races R] [--classes C] [--seed S] [--results] [--result-percent P] "
         "[--program-dir DIR]",
         RunGenerate},
    };
    return commands;
}

}  // namespace orv::cli
