// A walk through Vocamo's windows that saves a PNG of each: the main window with two class
// boards (one on the running board, one on the split chart) or, for a relay event, the relay
// board. Started by the environment variable ORV_SCREENSHOT_DIR; used to check the look.
#pragma once
#include <QString>

namespace orv {

class TfSpiiker;

// Connects, opens the classes and saves the pictures into dir with the given name prefix.
// Returns the number of pictures written.
int RunScreenshotTour(TfSpiiker& main, const QString& dir, const QString& prefix);

}  // namespace orv
