// Orvalis: the main program. Settles the program and event directories, asks for the event
// when none is given, prepares the event's folders and race count, and opens the main window.
//   orvalis [EVENT_DIR] [--program-dir DIR]
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <string>

#include "common/help_option.h"
#include "common/status_text.h"
#include "orvalis/shell/program_dir.h"
#include "orvalis/shell/event_start.h"
#include "orvalis/ui/main/main_window.h"
#include "orvalis/ui/results/report_viewer.h"
#include "orvalis/ui/main/screenshot_tour.h"
#include "orvalis/ui/main/start_dialog.h"

namespace {

// The two values main reads from the command line; each stays empty when it is not given.
struct Args {
    std::optional<std::string> programDir;
    std::optional<std::string> eventDir;
};

// Index 0 is skipped as the program name. The first argument not starting with "--" becomes the
// event directory and later ones are ignored. Unknown "--" options are ignored too. A trailing
// "--program-dir" with nothing after it is also ignored, because it fails the first test and
// starts with "--". Example: "orvalis ev1 ev2 --program-dir /p" gives eventDir "ev1" and
// programDir "/p".
Args ParseArgs(const QStringList& args) {
    Args a;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--program-dir" && i + 1 < args.size()) a.programDir = args[++i].toStdString();
        else if (!args[i].startsWith("--") && !a.eventDir) a.eventDir = args[i].toStdString();
    }
    return a;
}

// The box has no parent window; the 1 it returns is what main returns as the exit status.
int Fail(const QString& text) {
    QMessageBox::critical(nullptr, "Orvalis", text);
    return 1;
}

constexpr const char* kUsage =
    "usage: orvalis [EVENT_DIR] [--program-dir DIR]\n"
    "  Opens the event folder EVENT_DIR (without one: the start dialog with the last event).\n"
    "  --program-dir DIR  the program directory (default: the working directory when it holds\n"
    "                     \"common\" or \"runners.abs\", else ~/.local/share/orvalis)\n"
    "  -h, --help         this text\n";

}  // namespace

int main(int argc, char** argv) {
    // Help is checked before the QApplication exists, so printing the usage needs no display.
    if (orv::HelpAsked(argc, argv)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // This call runs before the QApplication is constructed.
    orv::PrepareWebEngine();
    QApplication app(argc, argv);
    app.setApplicationName("Orvalis");
    const Args args = ParseArgs(app.arguments());
    try {
        orv::StartInputs in;
        in.programDir = orv::OpenProgramDir(args.programDir);
        in.eventDir = args.eventDir;
        // PrepareEventStart calls this when it needs an event directory, passing the last one
        // used. Cancelling the start dialog gives nullopt.
        in.askEventDir = [](const std::string& last) -> std::optional<std::string> {
            orv::TfStartForm start(QString::fromStdString(last));
            if (start.exec() != QDialog::Accepted) return std::nullopt;
            return start.EventDir().toStdString();
        };
        // The answer is returned as typed, with "1" offered as the default; nothing here checks
        // that it is a number. Cancelling gives nullopt.
        in.askDays = []() -> std::optional<std::string> {
            bool ok = false;
            const QString answer =
                QInputDialog::getText(nullptr, "New event", "How many day's?", QLineEdit::Normal, "1", &ok);
            if (!ok) return std::nullopt;
            return answer.toStdString();
        };
        const orv::StartResult start = orv::PrepareEventStart(in);
        // An error wins over everything else. Empty paths without an error means the user
        // cancelled, which exits with status 0.
        if (!start.error.empty()) return Fail(QString::fromStdString(start.error));
        if (!start.paths) return 0;  // cancelled: the main window never appears

        orv::ResetStatusTextTable();
        orv::TfResMain main;
        main.OpenEvent(*start.paths);
        main.show();
        // With ORV_SCREENSHOT_DIR set, the tour starts 300 ms after the window is shown and then
        // closes the window. Closing the last window ends app.exec(). Passing &main as the timer's
        // context ties the callback to the window's lifetime.
        const QString shots = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QTimer::singleShot(300, &main, [&main, shots] {
                orv::RunScreenshotTour(main, shots);
                main.close();
            });
        }
        return app.exec();
    } catch (const std::exception& e) {
        return Fail(QString::fromStdString(e.what()));
    }
}
