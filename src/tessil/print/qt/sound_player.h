// The station's sounds: wave files of the program directory played without waiting ("rentcard.wav" for a
// rented card, "norunner.wav" for an error reply). A file that is missing or cannot be played gives the
// system beep instead.
#pragma once
#include <QObject>
#include <QString>
#include <map>

class QSoundEffect;

namespace orv {

inline constexpr const char* kRentalSound = "rentcard.wav";
inline constexpr const char* kErrorSound = "norunner.wav";

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QString programDir, QObject* parent = nullptr);

    // Starts the sound and returns at once; false when the beep was given instead.
    bool Play(const QString& fileName);
    // The sounds started so far (file name, or "beep"), for the log and the tests.
    const QStringList& Played() const { return played_; }
    // True while a wave file is still being read (Qt reads it on a thread of its own; a program that ends
    // before that read is done can crash on its way out, so tests wait for this).
    bool Loading() const;

private:
    QString dir_;
    std::map<QString, QSoundEffect*> effects_;
    QStringList played_;
};

}  // namespace orv
