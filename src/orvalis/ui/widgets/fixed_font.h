// The fixed-pitch font of the windows' logs, lists and text views: "Courier New", or the
// system's typewriter face where that is missing.
#pragma once
#include <QFont>

namespace orv {

inline QFont FixedFont(int pointSize) {
    QFont f("Courier New", pointSize);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

}  // namespace orv
