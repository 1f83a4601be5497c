// Tessil: the card readout station. Settles the settings folder (also its program directory: layouts,
// sounds, day files), seeds it with the shipped layouts and sounds, and opens the main window.
//   tessil [--settings-dir DIR] [--port DEVICE] [--layout NAME] [--printer NAME]
// --port chooses (and adds) the station's device, --layout a ticket layout and --printer a printer by their
// list texts.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <iostream>
#include <string>

#include "common/help_option.h"
#include "tessil/settings/station_dir.h"
#include "tessil/settings/station_settings.h"
#include "tessil/ui/main_window.h"
#include "tessil/ui/screenshot_tour.h"

namespace fs = std::filesystem;

namespace {

QString Option(const QStringList& args, const QString& name) {
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return {};
}

std::string SettingsDir(const QStringList& args) {
    const QString given = Option(args, "--settings-dir");
    if (!given.isEmpty()) return given.toStdString();
    return orv::ChooseSettingsDir(orv::ProcessSettingsDirInputs());
}

constexpr const char* kUsage =
    "usage: tessil [--settings-dir DIR] [--port DEVICE] [--layout NAME] [--printer NAME]\n"
    "  --settings-dir DIR  the settings folder, also where layouts, sounds and day files are (default: the\n"
    "                      current folder when it holds SIseaded.ini, else ~/.local/share/tessil)\n"
    "  --port DEVICE       the station's serial device (added to the port list)\n"
    "  --layout NAME       a ticket layout by its list text (A4, A5, Receipt80.spd, ...)\n"
    "  --printer NAME      a printer by its list text\n"
    "The command line without a window: tessil-cli --help\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before any window exists, so it works without a display.
    if (orv::HelpAsked(argc, argv)) {
        std::cout << kUsage;
        return 0;
    }
    QApplication app(argc, argv);
    app.setApplicationName("Tessil");
    const std::string dir = SettingsDir(app.arguments());
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        QMessageBox::critical(nullptr, "Tessil 2012", QString("Cannot create the settings folder %1").arg(QString::fromStdString(dir)));
        return 1;
    }
    orv::SeedStationDir(orv::ShippedStationShare(), dir);
    // Day files, the outbox and the settings live in the settings folder.
    QDir::setCurrent(QString::fromStdString(dir));

    orv::TfPeamine main(dir);
    const QString port = Option(app.arguments(), "--port");
    if (!port.isEmpty()) main.SelectPort(port.toStdString());
    const QString layout = Option(app.arguments(), "--layout");
    if (!layout.isEmpty() && !main.SelectLayout(layout.toStdString()))
        QMessageBox::warning(&main, "Tessil 2012", "Layout driver not exists: " + layout);
    const QString printer = Option(app.arguments(), "--printer");
    if (!printer.isEmpty() && !main.SelectPrinter(printer.toStdString()))
        QMessageBox::warning(&main, "Tessil 2012", "No such printer: " + printer);
    main.show();
    const QString shots = qEnvironmentVariable("TESSIL_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QTimer::singleShot(300, &main, [&main, shots] {
            orv::RunTessilScreenshotTour(main, shots);
            main.close();
        });
    }
    return app.exec();
}
