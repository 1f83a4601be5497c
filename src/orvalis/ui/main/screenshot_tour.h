// A hidden walk through the main windows that saves a PNG of each (main window, both
// settings dialogs page by page, the server window with a client connected, the database
// editor). Started by the environment variable ORV_SCREENSHOT_DIR; used to check the look.
#pragma once
#include <QString>

namespace orv {

class TfResMain;

// Saves the pictures into dir and returns the number written.
int RunScreenshotTour(TfResMain& main, const QString& dir);

}  // namespace orv
