// Sounds through Qt Multimedia.
#include "tessil/print/qt/sound_player.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace orv {

SoundPlayer::SoundPlayer(QString programDir, QObject* parent) : QObject(parent), dir_(std::move(programDir)) {}

bool SoundPlayer::Play(const QString& fileName) {
    const QString path = QDir(dir_).filePath(fileName);
    // A missing file is not an error to the caller beyond false: the system beep is given and
    // logged as "beep".
    if (!QFileInfo::exists(path)) {
        QApplication::beep();
        played_ << "beep";
        return false;
    }
    // One effect per file name, created on first use and owned by this object; later plays reuse
    // it instead of reading the file again.
    QSoundEffect*& effect = effects_[fileName];
    if (!effect) {
        effect = new QSoundEffect(this);
        effect->setSource(QUrl::fromLocalFile(path));
    }
    // Only an effect in the error state falls back to the beep; one still loading is played.
    if (effect->status() == QSoundEffect::Error) {
        QApplication::beep();
        played_ << "beep";
        return false;
    }
    effect->play();
    played_ << fileName;
    return true;
}

bool SoundPlayer::Loading() const {
    // True if any cached effect is still in the loading state.
    for (const auto& [name, effect] : effects_)
        if (effect && effect->status() == QSoundEffect::Loading) return true;
    return false;
}

}  // namespace orv
