// The time dialog "Enter Time" (TfEnterTime): a prompt and a time editor in the asked layout
// (0 hours:minutes:seconds, 1 with tenths, 2 with hundredths); the value changes only on OK.
#pragma once
#include <QDialog>
#include <QLabel>

#include "common/widgets/tts_time_edit.h"

namespace orv {

class TfEnterTime : public QDialog {
    Q_OBJECT
public:
    TfEnterTime(const QString& prompt, int value, int format, QWidget* parent = nullptr);
    TtsTimeEdit& Editor() { return edit_; }
    // Shows the dialog; on OK value becomes the edited time (hundredths) and true is returned.
    static bool Ask(QWidget* parent, const QString& title, const QString& prompt, int& value, int format = 0);

private:
    QLabel prompt_;
    TtsTimeEdit edit_;
};

}  // namespace orv
