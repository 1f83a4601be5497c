// The command table and the dispatch of tessil-cli. Add a command by adding a line here.
#include <ostream>

#include "tessil/cli/cli_command.h"

namespace orv::cli {

namespace {
// Dispatch, the usage listing and UsageLine all walk this table in order. Each entry holds the
// command's name, its usage text, a one-line summary, the details shown for --help and the
// function that runs it. RunCli takes the first entry whose name matches, so a repeated name would
// make the later entry unreachable. An empty details string, as for decode and sort, means --help
// prints only the usage line and the summary.
constexpr CliCommand kCommands[] = {
    {"decode", "FILE", "decode a card file (- reads standard input) and print the card as JSON", "", RunDecode},
    {"probe", "--port DEVICE [--fast] [--reply-ms N]",
     "ask the station on a port who it is and how it is set up, warn about settings that break reading, and exit",
     "  --port DEVICE       the station's serial device (e.g. /dev/ttyUSB0)\n"
     "  --fast              reading is set to 38400 baud (else 4800); the other speed is tried when the station\n"
     "                      does not answer\n"
     "  --reply-ms N        how long each question waits for its answer (default 2000)\n"
     "Prints model, firmware, serial, build date, memory, mode, code, extended protocol, handshake, auto send,\n"
     "backup pointer and the station clock's difference to this computer's, then one \"warning:\" line per\n"
     "setting that breaks reading (auto send on, handshake off, legacy protocol, a speed other than reading's).\n"
     "Exits 1 when no station answers.\n",
     RunProbe},
    {"read",
     "--port DEVICE --server HOST:PORT [--workdir DIR] [--fast] [--zarn] [--multi-chip] [--from-memory] "
     "[--trace FILE] [--reply-ms N] [--print TARGET [--layout NAME] [--program-dir DIR] [--speed kmh|minkm] [--advert TEXT] [--label]]",
     "read cards at a station and send them to the data server, printing the log until SIGINT/SIGTERM",
     "  --port DEVICE       the station's serial device (e.g. /dev/ttyUSB0)\n"
     "  --server HOST:PORT  the data server\n"
     "  --workdir DIR       folder of the day files and the outbox (default: the current folder)\n"
     "  --fast              38400 baud instead of 4800\n"
     "  --zarn              open-course results for cards that carry a start time\n"
     "  --multi-chip        collect several chips per runner; type \"send\" or \"clear\" on standard input\n"
     "  --from-memory       read the station's backup memory first\n"
     "  --trace FILE        write every chunk to and from the station, with its time, to FILE (a frame trace\n"
     "                      that sisim --replay plays back)\n"
     "  --reply-ms N        reply wait in milliseconds (default 2000)\n"
     "  --print TARGET      print a ticket for every answered readout: pdf:DIR (one PDF per ticket),\n"
     "                      raw:QUEUE (raw job on a CUPS queue, APrint layouts) or printer:NAME\n"
     "  --layout NAME       A4, A5 (default) or a layout file (path, or name in --program-dir)\n"
     "  --program-dir DIR   where layout files and A5_Liistakule.ini are (default: Tessil's settings folder, as the\n"
     "                      window uses it: the current folder when it holds SIseaded.ini, else\n"
     "                      ~/.local/share/tessil); the shipped layouts are copied in when missing\n"
     "  --speed S           speed on the ticket: kmh, minkm or none (default)\n"
     "  --advert TEXT       the ticket's advert line\n"
     "  --label             a label for the stand after each ticket\n",
     RunRead},
    {"replay", "FILE --server HOST:PORT [--delay MS] [--cards N,N,...] [--workdir DIR] [--reply-ms N]",
     "send the readouts of a raw backup file (.ssd) to the data server again",
     "  --delay MS          pause before each card (default 100); -1 asks before each card on standard input\n"
     "  --cards N,N,...     only these card numbers\n"
     "  --workdir DIR       folder of the day files and the outbox (default: the current folder)\n",
     RunReplay},
    {"test-print", "--print TARGET [--layout NAME] [--program-dir DIR] [--speed kmh|minkm] [--advert TEXT] [--label]",
     "print a sample ticket (the main window's \"Test print\")",
     "  --print TARGET      pdf:DIR, raw:QUEUE (APrint layouts) or printer:NAME\n"
     "  --layout NAME       A4, A5 (default) or a layout file (path, or name in --program-dir)\n",
     RunTestPrint},
    {"sort", "FILE", "write FILE0: the lines of a raw backup file sorted by finish time, repeated lines left out", "",
     RunSort},
};

// RunCli writes this to standard output when help is asked for and to standard error after a usage
// mistake. Each command gets two lines: its name with its usage, then its summary indented by six
// spaces.
void PrintUsage(std::ostream& os) {
    os << "usage: tessil-cli COMMAND [ARGUMENTS]   (tessil-cli COMMAND --help for a command's options)\n";
    for (const CliCommand& c : kCommands) os << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
}

// The bare word "help" counts only as the command word. After a command, RunCli accepts only
// --help and -h, so in "tessil-cli read help" the word "help" reaches the command as a positional
// argument.
bool IsHelp(const std::string& a) { return a == "--help" || a == "-h" || a == "help"; }
}  // namespace

// The array converts to a span over the same table, so callers see exactly the entries that
// dispatch uses.
std::span<const CliCommand> CliCommands() { return kCommands; }

// A name that is not in the table still yields "usage: tessil-cli NAME" with nothing after it,
// rather than an error.
std::string UsageLine(std::string_view name) {
    for (const CliCommand& c : kCommands)
        if (c.name == name) return "usage: tessil-cli " + std::string(c.name) + " " + std::string(c.usage);
    return "usage: tessil-cli " + std::string(name);
}

// argv[0] is the program name and is skipped, and argv[1] selects the command. The result is
// kExitUsage when the command is missing or unknown, kExitOk for help, and otherwise whatever the
// command returns.
int RunCli(std::span<const std::string> argv, CliIo& io) {
    // Without a command word the usage goes to standard error with the usage exit code, unlike an
    // explicit help request, which goes to standard output and exits 0.
    if (argv.size() < 2) {
        PrintUsage(io.err);
        return kExitUsage;
    }
    if (IsHelp(argv[1])) {
        PrintUsage(io.out);
        return kExitOk;
    }
    for (const CliCommand& c : kCommands) {
        if (argv[1] != c.name) continue;
        // A --help or -h anywhere after the command wins over every other argument, even an
        // invalid one, and the command never runs. For example, "tessil-cli probe --port x -h"
        // prints probe's help. This also happens when -h stands where an option's value is
        // expected.
        for (size_t i = 2; i < argv.size(); ++i) {
            if (argv[i] == "--help" || argv[i] == "-h") {
                io.out << UsageLine(c.name) << "\n" << c.summary << "\n" << c.details;
                return kExitOk;
            }
        }
        // subspan(2) drops the program name and the command word, so each command parses only its
        // own arguments.
        return c.run(argv.subspan(2), io);
    }
    io.err << "tessil-cli: unknown command '" << argv[1] << "'\n";
    PrintUsage(io.err);
    return kExitUsage;
}

}  // namespace orv::cli
