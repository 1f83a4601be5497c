// Vocamo, the speaker client: reads "speaker.ini" from the speaker's program directory
// ("--program-dir DIR" overrides where that is), shows the main window and connects at once.
#include <QApplication>
#include <QTimer>

#include <iostream>
#include <string>

#include "common/help_option.h"
#include "vocamo/model/speaker_settings.h"
#include "vocamo/ui/main_window.h"
#include "vocamo/ui/screenshot_tour.h"

namespace {

constexpr const char* kUsage =
    "usage: vocamo [--program-dir DIR]\n"
    "  --program-dir DIR  where speaker.ini is read from (server address and port, push, language);\n"
    "                     the server can also be typed into the window's toolbar\n"
    "A class board in a terminal: vocamo-cli board --help\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before any window exists, so it works without a display.
    if (orv::HelpAsked(argc, argv)) {
        std::cout << kUsage;
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vocamo 2011 (O*V)");
    std::optional<std::string> programDir;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        // Only "--program-dir" followed by a value is accepted. Any other argument, or the option
        // as the last argument, prints the usage to stderr and exits with 2.
        if (args[i] == "--program-dir" && i + 1 < args.size()) {
            programDir = args[++i].toStdString();
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    using namespace orv;
    // With no --program-dir, ChooseSpeakerDir decides from what ProcessSpeakerDirInputs returns.
    const std::string dir = ChooseSpeakerDir(ProcessSpeakerDirInputs(programDir));
    SpeakerSettings settings;
    try {
        // If the settings file fails to load or read, a message goes to stderr and the default
        // settings stay.
        settings = ReadSpeakerSettings(orv::IniFile::Load(dir + "/" + kSettingsFile));
    } catch (const std::exception& e) {
        std::cerr << "vocamo: " << e.what() << " (defaults used)\n";
    }
    TfSpiiker main(settings);
    main.show();
    // A zero-delay timer runs ConnectSequence only after the event loop has started, with the
    // window already shown.
    QTimer::singleShot(0, &main, &TfSpiiker::ConnectSequence);
    const QString shots = qEnvironmentVariable("ORV_SCREENSHOT_DIR");
    // When ORV_SCREENSHOT_DIR is set, the tour starts 300 ms in. It uses the file prefix "vocamo_"
    // unless ORV_SCREENSHOT_PREFIX is set, and then closes the main window.
    if (!shots.isEmpty()) {
        const QString prefix = qEnvironmentVariable("ORV_SCREENSHOT_PREFIX", "vocamo_");
        QTimer::singleShot(300, &main, [&main, shots, prefix] {
            RunScreenshotTour(main, shots, prefix);
            main.close();
        });
    }
    return app.exec();
}
