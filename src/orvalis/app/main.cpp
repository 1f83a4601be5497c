// Orvalis: the main program. Settles the program and event directories, asks for the event
// when none is given, prepares the event's folders and race count, and opens the main window.
//   orvalis [EVENT_DIR] [--program-dir DIR]
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "common/status_text.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/shell/program_dir.h"
#include "orvalis/ui/event_start.h"
#include "orvalis/ui/main_window.h"
#include "orvalis/ui/screenshot_tour.h"
#include "orvalis/ui/start_dialog.h"

namespace {

struct Args {
    std::optional<std::string> programDir;
    std::optional<std::string> eventDir;
};

Args ParseArgs(const QStringList& args) {
    Args a;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--program-dir" && i + 1 < args.size()) a.programDir = args[++i].toStdString();
        else if (!args[i].startsWith("--") && !a.eventDir) a.eventDir = args[i].toStdString();
    }
    return a;
}

int Fail(const QString& text) {
    QMessageBox::critical(nullptr, "Orvalis", text);
    return 1;
}

// Asks "How many day's?" until a number of races of at least 1 is typed; nullopt when cancelled.
std::optional<int> AskDays() {
    for (;;) {
        bool ok = false;
        const QString answer = QInputDialog::getText(nullptr, "New event", "How many day's?", QLineEdit::Normal, "1", &ok);
        if (!ok) return std::nullopt;
        if (auto days = orv::ParseDaysAnswer(answer.toStdString())) return days;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Orvalis");
    const Args args = ParseArgs(app.arguments());
    namespace fs = std::filesystem;
    try {
        orv::EventPaths paths;
        paths.programDir = orv::WithTrailingSlash(orv::PrepareProgramDir(orv::ProcessProgramDirInputs(args.programDir)));
        orv::SeedProgramDir((QCoreApplication::applicationDirPath() + "/share").toStdString(), paths.programDir);

        std::string eventDir;
        if (args.eventDir) {
            eventDir = *args.eventDir;
        } else {
            orv::TfStartForm start(QString::fromStdString(orv::LastEventDir(paths.programDir)));
            if (start.exec() != QDialog::Accepted) return 0;  // not ready: the program ends
            eventDir = start.EventDir().toStdString();
        }
        std::error_code ec;
        if (eventDir.empty() || !fs::is_directory(eventDir, ec)) return Fail("Event directory is missing");
        eventDir = fs::absolute(eventDir, ec).lexically_normal().string();
        orv::StoreLastEventDir(paths.programDir, eventDir);
        paths.eventDir = orv::WithTrailingSlash(eventDir);
        paths.tempDir = orv::WithTrailingSlash(paths.programDir + "temp");
        paths.resultsDir = orv::PrepareResultsDir(paths.eventDir, paths.programDir);

        orv::EventSettings event = orv::EventSettings::Load(paths.eventDir);
        if (event.days <= 0) {
            const auto days = AskDays();
            if (!days) return 0;
            event.days = *days;
            event.SaveRaces(paths.eventDir);
        }
        paths.days = event.days;
        paths.activeDay = std::clamp(event.activeDay, 1, event.days);
        orv::ResetStatusTextTable();

        orv::TfResMain main;
        main.OpenEvent(paths);
        main.show();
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
