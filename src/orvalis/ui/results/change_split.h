// The split editor (TfChangeSplit, "Split"): control code, time and punch status of one
// split entry.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>

#include "common/widgets/tts_time_edit.h"

namespace orv {

// The names of a split entry's punch statuses 0..4, as the split editor and lists show them.
inline const QStringList& PunchStatusNames() {
    static const QStringList names{"NA", "OK", "Man", "MP", "NC"};
    return names;
}

class TfChangeSplit : public QDialog {
    Q_OBJECT
public:
    // splitFracLen chooses the time layout: 0 hhmmss, 1 hhmmssk, 2 hhmmsskt.
    TfChangeSplit(int control, int time, int status, int splitFracLen, QWidget* parent = nullptr);

    int Control() const { return seControl_.value(); }
    int Time() const { return eTime_.TimeInt(); }
    int Status() const { return cbStatus_.currentIndex(); }
    QSpinBox& ControlEdit() { return seControl_; }
    TtsTimeEdit& TimeEdit() { return eTime_; }
    QComboBox& StatusList() { return cbStatus_; }

private:
    QSpinBox seControl_;
    TtsTimeEdit eTime_;
    QComboBox cbStatus_;
};

}  // namespace orv
