// A walk through Tessil's windows that saves a PNG of each: the main window after a connection test, the
// readout window once a card was read and answered, the ticket of that card rendered with a driver layout,
// and the backup dialog over the day's backup file. Started by the environment variable
// TESSIL_SCREENSHOT_DIR (tools/screenshots.sh inserts the card into the simulator meanwhile).
#pragma once
#include <QString>

namespace orv {

class TfPeamine;

// Saves the pictures into dir and returns the number written.
int RunTessilScreenshotTour(TfPeamine& main, const QString& dir);

}  // namespace orv
