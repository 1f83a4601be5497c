// tessil-cli sort FILE: writes FILE0, the raw backup lines sorted by finish time with repeated lines left out.
#include <ostream>

#include "tessil/cli/cli_command.h"
#include "tessil/flow/backup_file.h"

namespace orv::cli {

int RunSort(std::span<const std::string> args, CliIo& io) {
    if (args.size() != 1) {
        io.err << UsageLine("sort") << "\n";
        return kExitUsage;
    }
    try {
        const SortReport r = SortBackupFile(args[0]);
        io.out << "Sorted " << r.written << " line(s) into " << r.output;
        if (r.duplicates > 0) io.out << " (" << r.duplicates << " repeated line(s) left out)";
        io.out << "\n";
    } catch (const std::exception& e) {
        io.err << "tessil-cli sort: " << args[0] << ": " << e.what() << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace orv::cli
