// The speaker windows' captions in the two interface languages (0 Estonian, 1 English).
#pragma once
#include <QString>
#include <QStringList>

namespace orv::vocamo {

struct SpeakerTexts {
    QStringList classPages;   // the class window's five pages
    QStringList boardHeader;  // running board columns 0..9
    QStringList chartModes;
    QString close, update, classButton;
    QString inForest;         // "%1" runners on the course
    QString loadFailed;       // "%1" the reason
    QString byDistance;
};

const SpeakerTexts& TextsFor(int language);

}  // namespace orv::vocamo
