// orvalis-cli autoprint: automatic result printing without the window: one check (--once) or
// a check every interval of the day's "<day>_autores.cfg", printing the due classes to the
// configured printer or into PDF files of a folder. The counters are saved after each check.
#include <QGuiApplication>
#include <QPrinterInfo>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "common/clock.h"
#include "orvalis/cli/cli_command.h"
#include "orvalis/cli/event_setup.h"
#include "orvalis/db/db_date.h"
#include "orvalis/results/qt/auto_print_runner.h"
#include "orvalis/shell/program_settings.h"

namespace orv::cli {

namespace {

// Printing needs a GUI application object; without a display it draws off screen.
std::unique_ptr<QGuiApplication> EnsureGuiApp() {
    // It returns nullptr when an application object already exists, so only a new one is owned by
    // the caller.
    if (QCoreApplication::instance()) return nullptr;
    // Offscreen is chosen only when no platform was asked for and neither an X11 nor a Wayland
    // display is present.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because QGuiApplication keeps references to argc and argv, which must
    // outlive it.
    static int argc = 1;
    static char name[] = "orvalis-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Without a config file, the check uses every class the runner reports and the default settings of
// AutoPrintConfig.
AutoPrintConfig LoadOrBuild(const std::string& path, AutoPrintRunner& runner) {
    if (std::filesystem::exists(path)) return ReadAutoResConfig(IniFile::Load(path));
    AutoPrintConfig c;
    c.classes = runner.Classes();
    return c;
}

}  // namespace

int RunAutoprint(const std::vector<std::string>& args) {
    ParsedArgs a = ParseArgs(args, {"--race", "--pdf", "--program-dir"}, {"--once"});
    if (a.positional.size() != 1) throw UsageError{"autoprint needs exactly one EVENT_DIR"};
    OpenedEvent ev = OpenExistingEvent(a.positional[0], a.Value("--program-dir"));
    // Unlike analyse, the race here defaults to 1, not to the active day.
    const int day = static_cast<int>(a.Number("--race", 1, 1, ev.races));
    const ProgramSettings ps = ProgramSettings::Load(ev.eventDir, ev.programDir);
    // The returned pointer is kept so that a newly made application lives until the command
    // returns.
    auto app = EnsureGuiApp();

    AutoPrintRunner runner(ev.eventDir, ps.seTimeFracLen);
    const std::string cfgPath = AutoResConfigPath(ev.eventDir, day);
    AutoPrintConfig config = LoadOrBuild(cfgPath, runner);
    AutoPrintTarget target;
    if (a.Value("--pdf")) {
        target.pdfDir = QString::fromStdString(*a.Value("--pdf"));
    } else {
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        if (printers.isEmpty()) throw std::runtime_error("no printer is installed; use --pdf DIR");
        // A configured printer index at or past the end of the list falls back to the first
        // printer.
        target.printerName = printers.value(config.setup.printer < printers.size() ? config.setup.printer : 0);
    }
    int status = 0;
    for (;;) {
        const LocalDateTime now = SystemClock::Instance().Now();
        const AutoCheckResult r = runner.Check(config, day, false, now, target);
        // The check's outcome is folded into config and written into the day's file after every
        // pass. Each following check therefore starts from the counters just saved.
        ApplyCheck(config, r.plan, now, r.printed);
        IniFile ini = IniFile::Load(cfgPath);
        WriteAutoResConfig(config, ini);
        ini.Save(cfgPath);
        // The count printed is 0 when nothing was printed. The class names of the planned job are
        // listed in either case.
        std::cout << FormatDateTime(now) << " checked " << r.plan.classes.size() << " classes, printed "
                  << (r.printed ? r.plan.job.classes.size() : 0);
        for (const PrintedClass& c : r.plan.job.classes) std::cout << " " << c.name;
        std::cout << "\n";
        if (!r.pdfFile.isEmpty()) std::cout << r.pdfFile.toStdString() << "\n";
        // An error sets the exit status to 1 but does not stop the loop; without --once, only the
        // process being stopped ends it.
        if (!r.error.isEmpty()) {
            std::cerr << "orvalis-cli autoprint: " << r.error.toStdString() << "\n";
            status = 1;
        }
        std::cout.flush();
        if (a.Flag("--once")) break;
        // The interval is in minutes, taken from the config, which may have been read from the
        // file.
        std::this_thread::sleep_for(std::chrono::minutes(config.setup.interval));
    }
    return status;
}

}  // namespace orv::cli
