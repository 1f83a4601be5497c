// The list of orvalis-cli commands. A new command is one file with its Run function and one
// line here.
#include "orvalis/cli/cli_command.h"

namespace orv::cli {

// Each command's entry function, defined in its own file. Each takes the command-line words after
// the command name, so a function's first positional is its own first word, such as the list kind
// of report. Each returns the exit code; usage problems are thrown as UsageError.
int RunNew(const std::vector<std::string>& args);
int RunGenerate(const std::vector<std::string>& args);
// RunReport and RunCalcPlaces share one file. Both open an existing event with the system clock
// and take --race in 1..the event's race count.
int RunReport(const std::vector<std::string>& args);
int RunCalcPlaces(const std::vector<std::string>& args);
// RunServe returns only when the headless server stops, or at once with 1 when starting it fails.
int RunServe(const std::vector<std::string>& args);
int RunCourses(const std::vector<std::string>& args);
int RunStartPlan(const std::vector<std::string>& args);
int RunDraw(const std::vector<std::string>& args);
int RunCheckStarts(const std::vector<std::string>& args);
// RunResult exits 1 when the bib has no result in the race, when an early finish lacks --force, or
// when the entry was logged but not stored.
int RunResult(const std::vector<std::string>& args);
int RunReadouts(const std::vector<std::string>& args);
int RunAutoprint(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);
int RunNumbers(const std::vector<std::string>& args);
int RunChips(const std::vector<std::string>& args);
int RunVacants(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
// RunRunnersDb is the only one of these that works on the program directory's runners database
// rather than on an event folder.
int RunRunnersDb(const std::vector<std::string>& args);
int RunExport(const std::vector<std::string>& args);
int RunAnalyse(const std::vector<std::string>& args);
int RunRehearse(const std::vector<std::string>& args);
int RunEvent(const std::vector<std::string>& args);
int RunClasses(const std::vector<std::string>& args);
// RunRunner shares manual entry with RunResult: a status change goes through the same entry rules
// and the same time log.
int RunRunner(const std::vector<std::string>& args);

// The list is built once, on the first call, and the same object is returned on every later call.
// Each entry holds the command name, a one-line summary, a usage text and the function to run, and
// the order here is the order of the list.
const std::vector<Command>& Commands() {
    // The usage texts are only text. The options a command accepts come from the ParseArgs lists
    // in its own Run function, so adding an option means changing both. The defaults written here
    // must also follow that code: report's --race default 1, serve's --max-clients 64
    // (kServeMaxClients) and --push on, and report's --report of 0 for start lists and 4 for
    // minute lists.
    static const std::vector<Command> commands{
        {"new", "create an event folder with its database and settings",
         "EVENT_DIR [--races N (default 1)] [--program-dir DIR]", RunNew},
        {"event", "show the event and its races, or set a race's name, date, zero time, place, course setter and "
         "maximum time, and the event's name and organiser",
         "EVENT_DIR [--race R (default 1) [--name T] [--date YYYY-MM-DD] [--zero-time H:MM:SS] [--place T] "
         "[--course-setter T] [--max-time H:MM:SS]] [--event-name T] [--organiser T] [--homepage URL] [--event-id T] "
         "[--program-dir DIR]",
         RunEvent},
        {"classes", "list, add, change or remove classes, with their course, first start and interval in a race",
         "list|add|change|remove EVENT_DIR [--class CODE] [--code NEW_CODE (change)] [--name FULL_NAME] [--sex M|F|-] "
         "[--from-year Y] [--to-year Y] [--race R (default 1)] [--course NR] [--first-start H:MM:SS] "
         "[--interval S] [--program-dir DIR]",
         RunClasses},
        {"runner", "show one runner, or change its chip, class, club, bib or a race's status as the check-in desk does",
         "show|change EVENT_DIR --number N|--id ID [--chip C] [--class C] [--club T] [--bib N] "
         "[--status OK|DNF|MP|DQ|DNS|... [--race R]] [--program-dir DIR]",
         RunRunner},
        {"generate", "fill a new event with made-up classes, courses, runners and (optionally) results",
         "EVENT_DIR --runners N [--races R (default 1)] [--classes C (default 12)] [--seed S (default 1)] "
         "[--results] [--result-percent P (default 75)] "
         "[--program-dir DIR]",
         RunGenerate},
        {"report", "write a start, result, split or total list, or the whole web index, as HTML",
         "results|splits|total|index|startlist|minutes EVENT_DIR [--race R (default 1)] [--classes A,B,...|--all-classes] "
         "[--by class|course] [--columns LIST] [--all-results] [--first N] [--prizes] [--level N] [--page-breaks] "
         "[--report N (start lists 0-3, 7, default 0; minute lists 4-6, default 4)] "
         "[--time-format HH:MM:SS|HH:MM (start and minute lists)] [--program-dir DIR]",
         RunReport},
        {"calc-places", "compute and store the places of a race", "EVENT_DIR [--race R (default 1)] [--program-dir DIR]",
         RunCalcPlaces},
        {"serve", "run the data server that stations and speaker clients connect to",
         "EVENT_DIR [--race R (default: the event's active race)] [--port P (default 6001 or setup.ini)] "
         "[--address A (default: every interface)] [--max-clients N (default 64)] [--push on|off (default on)] [--log FILE] "
         "[--log-size MB] [--allow ADDRESS,SUBNET/BITS,...] [--debug] [--web-port P [--web-root DIR]] [--program-dir DIR]",
         RunServe},
        {"courses", "import, export, list and edit the courses of a race; assign moves classes to a course",
         "import|export|list|change-control|distance-to-start|assign EVENT_DIR [FILE] --race R "
         "[--format ocad-text|iof2|iof3] [--assign-classes] [--from CODE --to CODE] [--start N --distance M] "
         "[--course NR --classes A,B,...] [--program-dir DIR]",
         RunCourses},
        {"startplan", "plan the first starts of the classes of a race, with the chart picture",
         "EVENT_DIR --race R [--calculate] [--save] [--picture FILE] [--program-dir DIR]", RunStartPlan},
        {"draw", "draw the start lists of classes of a race",
         "EVENT_DIR --race R [--classes A,B|--all-classes] --method mass|individual|file [--first HH:MM:SS] "
         "[--interval S] [--group-order DIGITS] [--club-apart] [--file F --order-by id|codenr|codestr "
         "--no-result early|late --order inc|dec|chase0|chase-m|chase-mm --limit MIN] [--seed N] [--yes] "
         "[--program-dir DIR]",
         RunDraw},
        {"check-starts", "check the start lists of a race (clubs in a row, shared minutes, missing or odd starts, "
         "duplicate chips and numbers)",
         "EVENT_DIR --race R [--program-dir DIR]", RunCheckStarts},
        {"result", "enter a start, finish, status, penalty or points of one runner by hand (logged in the race's "
         "timelog.txt; a finish before the runner's last control punch needs --force)",
         "EVENT_DIR --race R --number N (--start T|--finish T|--status S|--penalty T|--points P) [--local-time] "
         "[--force] [--program-dir DIR]",
         RunResult},
        {"readouts", "show the readout journal (newest first); undo a readout, assign a refused one to a runner, "
         "decide a conflict",
         "[list] EVENT_DIR [--race R] [--card N] [--number N] [--station TEXT] [--since \"YYYY-MM-DD HH:MM:SS\"|HH:MM:SS] "
         "[--conflicts (open ones only)] [--limit N] [--json] [--punches] | undo|take|keep EVENT_DIR ID | "
         "assign EVENT_DIR ID --number N [--program-dir DIR]",
         RunReadouts},
        {"autoprint", "print the classes with new results automatically (one check, or a check every interval)",
         "EVENT_DIR --race R [--once] [--pdf DIR] [--program-dir DIR]", RunAutoprint},
        {"import", "import an entry file (prints the count; --test stores nothing, --update changes runners already entered)",
         "EVENT_DIR FILE --type qesta|zarn|ostrel|csv|iof3 [--number-field number|codenr|id] [--start-times] "
         "[--local-time] [--race R] [--code-nr-id EST] [--code-str-id IOF] [--encoding CP1257] [--update] [--test] "
         "[--program-dir DIR]",
         RunImport},
        {"numbers", "hand out bib numbers from the event's numbers.txt",
         "EVENT_DIR --first N [--by class|course|club|name|group] [--classes A,B|--all-classes] [--program-dir DIR]",
         RunNumbers},
        {"chips", "hand out rental chips from a chips file to runners without a chip or with RENT (chips other "
         "runners carry are skipped and counted)",
         "EVENT_DIR CHIPS_FILE [--program-dir DIR]", RunChips},
        {"vacants", "add vacant places to a class", "EVENT_DIR --class C --count N [--name TEXT] [--program-dir DIR]",
         RunVacants},
        {"check", "run the queries of a check list on the event's runners (the competitors window's \"Check\")",
         "EVENT_DIR [--list FILE (default: common/checklist.ovchk in the program directory)] [--only TITLE,TITLE] "
         "[--program-dir DIR]",
         RunCheck},
        {"runnersdb", "fill the runners database from a competitor list or the federation's service, or search it",
         "import FILE | fetch URL | search TEXT [--limit N] [--program-dir DIR]", RunRunnersDb},
        {"export", "write the IOF XML result list, the base file for drawing, number bibs or the Zarn start list",
         "iof EVENT_DIR FILE --race R [--classes A,B|--all-classes] [--scope active|overall] [--iof 3|2] [--eol] "
         "[--compressed] [--id-manager T] [--id-manager-int T] [--codenr-manager fixed|country] | "
         "draw-base EVENT_DIR FILE --race R [--variant number|starttime|day-result|finishtime|total|abc-final] "
         "[--finalists N] | bibs EVENT_DIR FILE [--classes A,B] | zarn-start EVENT_DIR FILE --race R [--classes A,B] "
         "[--id number|id|codenr]; [--code-page CP] [--program-dir DIR]",
         RunExport},
        {"analyse", "list the runners of a race who punched many controls together",
         "EVENT_DIR --race R [--classes A,B|--all-classes] [--by class|course] [--diff S] [--percent P] [--abs on|off] "
         "[--program-dir DIR]",
         RunAnalyse},
        {"rehearse", "run a whole simulated race through the real programs on a copy of the event and check every "
         "output (exit 1 on any mismatch)",
         "EVENT_DIR [--race R (default 1)] [--stations N (default 4)] [--speed X (default 60)] [--runners K (the first "
         "K starters; an event of K runners is generated when EVENT_DIR holds none)] [--seed S (default 1)] "
         "[--rate R (readouts a minute at each station, sped up X times; default: the pace of the finish times)] "
         "[--max-lag MS (every answer, live stream event and board result within MS of its readout; default 1000 "
         "with --rate)] [--print pdf:DIR|raw:QUEUE (default: PDF files in the working folder)] [--boards N (speaker "
         "boards, one per class up to N, default 40)] [--report FILE] [--workdir DIR "
         "(default: a new temporary folder)] [--iof-schema IOF.xsd (default: found beside the programs or in a "
         "shared/iof folder above them)] [--program-dir DIR]",
         RunRehearse},
    };
    // A reference to the static list is returned. It stays valid for the whole run of the program,
    // so callers may keep pointers into it.
    return commands;
}

}  // namespace orv::cli
