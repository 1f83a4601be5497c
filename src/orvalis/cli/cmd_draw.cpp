// orvalis-cli draw: the start-list draw of one or more classes of a race day, with the
// methods of the draw window. A seed repeats a draw; all classes are saved in one
// transaction after every class was drawn.
#include <unistd.h>

#include <iostream>

#include "common/clock.h"
#include "common/clock_text.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/db/transaction.h"
#include "orvalis/prep/draw.h"
#include "orvalis/prep/text_file.h"

namespace orv::cli {

namespace {

// A missing option gives def. The match is exact and case-sensitive. Otherwise the error lists the
// names joined by "|", e.g. "--no-result must be early|late".
template <class T>
T Choice(const ParsedArgs& a, const std::string& option, const std::vector<std::pair<std::string, T>>& choices, T def) {
    const auto v = a.Value(option);
    if (!v) return def;
    for (const auto& [name, value] : choices)
        if (*v == name) return value;
    std::string names;
    for (const auto& c : choices) names += (names.empty() ? "" : "|") + c.first;
    throw UsageError{option + " must be " + names};
}

// "Startlist for class already exists, continue?" on the terminal; no answer is No.
bool ConfirmRedraw(const std::string& cls) {
    // The question goes to stderr, so stdout keeps only the draw listing. End of input counts as
    // No, and only "y", "Y" and "yes" mean yes.
    std::cerr << cls << ": Startlist for class already exists, continue? [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        std::cerr << "\n";
        return false;
    }
    return answer == "y" || answer == "Y" || answer == "yes";
}

// The window's settings, then what the command line gives.
DrawOptions OptionsFor(const ParsedArgs& a, const ClassDayRow& classDay, const std::optional<OrderFile>& orderFile) {
    // Only the first start, interval and group order keep the class day's values when their
    // options are absent. The method, club-apart, order file, order-by, no-result place, order and
    // limit are always replaced, by the option or by the fixed default here.
    DrawOptions o = OptionsFromClassDay(classDay);
    o.method = Choice<DrawMethod>(a, "--method",
                                  {{"mass", DrawMethod::MassStart}, {"individual", DrawMethod::Individual},
                                   {"file", DrawMethod::OrderFile}},
                                  DrawMethod::MassStart);
    if (auto first = a.Value("--first")) {
        o.firstStart = ClockStrToTime(*first, ',');
        // A negative result from ClockStrToTime is taken as a time that could not be read.
        if (o.firstStart < 0) throw UsageError{"--first must be a time H:MM:SS"};
    }
    o.interval = static_cast<int>(a.Number("--interval", o.interval, 0, 86400));
    if (auto g = a.Value("--group-order")) o.groupOrder = *g;
    o.clubApart = a.Flag("--club-apart");
    o.orderFile = orderFile;
    o.orderBy = Choice<OrderBy>(a, "--order-by", {{"id", OrderBy::Id}, {"codenr", OrderBy::CodeNr}, {"codestr", OrderBy::CodeStr}},
                                OrderBy::Id);
    o.noResult = Choice<NoResultPlace>(a, "--no-result", {{"early", NoResultPlace::Early}, {"late", NoResultPlace::Late}},
                                       NoResultPlace::Late);
    o.order = Choice<OrderKind>(a, "--order",
                                {{"inc", OrderKind::Inc}, {"dec", OrderKind::Dec}, {"chase0", OrderKind::Chase0},
                                 {"chase-m", OrderKind::ChaseM}, {"chase-mm", OrderKind::ChaseMM}},
                                OrderKind::Inc);
    // The limit defaults to 60 minutes whatever the class day holds.
    o.limitMinutes = static_cast<int>(a.Number("--limit", 60, 0, 100000));
    return o;
}

}  // namespace

int RunDraw(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args,
                             {"--race", "--classes", "--method", "--first", "--interval", "--group-order", "--file",
                              "--order-by", "--no-result", "--order", "--limit", "--seed", "--program-dir"},
                             {"--all-classes", "--club-apart", "--yes"});
    if (a.positional.size() != 1) throw UsageError{"draw needs exactly one EVENT_DIR"};
    // The equality is true when both options or neither is given; exactly one of them is required.
    if (a.Value("--classes").has_value() == a.Flag("--all-classes"))
        throw UsageError{"give either --classes or --all-classes"};
    // This is checked before the event is opened, so the mistake costs nothing.
    if (a.Value("--method").value_or("") == "file" && !a.Value("--file")) throw UsageError{"--method file needs --file"};
    OpenedEvent ev = OpenExistingEvent(a.positional[0], a.Value("--program-dir"));
    const int race = static_cast<int>(a.Number("--race", 1, 1, ev.races));
    TdmData data = OpenEventData(ev, SystemClock::Instance());

    std::optional<OrderFile> orderFile;
    if (auto f = a.Value("--file")) {
        // The order file is parsed once and shared by every class. Skipped lines are only a
        // warning.
        orderFile = ParseOrderFile(ReadTextFile(*f));
        if (orderFile->unreadLines > 0)
            std::cerr << *f << ": " << orderFile->unreadLines << " lines without an identifier and a number were skipped\n";
    }
    const std::vector<std::string> classes = ClassesOption(a, data);
    // A given seed must lie in 0..INT64_MAX. It is printed so that the same draw can be repeated
    // with --seed. One generator serves all classes in turn, so a repeat needs the same classes in
    // the same order.
    const uint64_t seed = a.Value("--seed") ? static_cast<uint64_t>(a.Number("--seed", 0, 0, INT64_MAX)) : ClockSeed();
    DrawRandom random(seed);
    std::cout << "Seed " << seed << "\n";
    const int zero = data.ZeroTime(race, true);

    int problems = 0;
    std::vector<DrawClass> drawn;
    for (DrawClass& dc : LoadDrawClasses(data, race, classes)) {
        const std::string& cls = dc.className;
        // A class missing from the race counts as a problem. A class without runners is only
        // skipped.
        if (!dc.hasClassDay) {
            std::cerr << cls << ": no such class in race " << race << "\n";
            ++problems;
            continue;
        }
        if (dc.entries.empty()) {
            std::cerr << cls << ": no runners in race " << race << ", nothing to draw\n";
            continue;
        }
        // A class that already has a draw date needs --yes or a "y" answer; a refusal counts as a
        // problem.
        if (dc.classDay.DrawDate && !a.Flag("--yes") && !ConfirmRedraw(cls)) {
            std::cerr << cls << ": not drawn again\n";
            ++problems;
            continue;
        }
        const DrawOptions options = OptionsFor(a, dc.classDay, orderFile);
        const DrawOutcome outcome = DrawStartList(dc.entries, options, random);
        std::cout << "Drawing:" << cls << "\n";
        // The lines printed come from dc.entries after DrawStartList has run.
        for (const TDrawEntry& e : dc.entries) std::cout << "  " << DrawListLine(e, zero) << "\n";
        if (outcome.warn) std::cerr << cls << ": " << kDrawCheckText << "\n";
        // Drawn classes are only collected here; nothing is saved until every class has been
        // handled.
        drawn.push_back(std::move(dc));
    }
    {
        // One transaction with one timestamp saves all classes together. Each id SaveDraw returns
        // is reported and counted as a problem.
        Transaction tx(data.ResultsDb());
        const LocalDateTime now = SystemClock::Instance().Now();
        for (const DrawClass& dc : drawn)
            for (int id : SaveDraw(data, race, dc, now)) {
                std::cerr << "*problem:" << id << "\n";
                ++problems;
            }
        tx.Commit();
    }
    // The count includes classes with saving problems. Any problem makes the exit status 1.
    std::cout << "Saved the draw of " << drawn.size() << " classes\n";
    return problems == 0 ? 0 : 1;
}

}  // namespace orv::cli
