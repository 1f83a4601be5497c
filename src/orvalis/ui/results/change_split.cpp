// Split editor layout.
#include "orvalis/ui/results/change_split.h"

#include <QDialogButtonBox>
#include <QFormLayout>

#include "common/match_punches.h"

namespace orv {

TfChangeSplit::TfChangeSplit(int control, int time, int status, int splitFracLen, QWidget* parent) : QDialog(parent) {
    setObjectName("ChangeSplit");
    setWindowTitle("Split");
    seControl_.setObjectName("seControl");
    // Control codes are limited to 0..1024; a larger incoming value is clamped by the spin box to
    // 1024.
    seControl_.setRange(0, 1024);
    seControl_.setValue(control);
    eTime_.setObjectName("eTime");
    eTime_.SetTimeFormat(HmsFormat(splitFracLen));
    // A negative time (for example -1) is shown as 0, so pressing OK without editing returns 0
    // from Time().
    eTime_.SetTimeInt(std::max(0, time));
    cbStatus_.setObjectName("cbStatus");
    cbStatus_.addItems(PunchStatusNames());
    // Any status outside the names list (0..4) starts on kPunchOptional; for example, status 7 or
    // -1 opens on that entry.
    cbStatus_.setCurrentIndex(status >= 0 && status < PunchStatusNames().size() ? status : kPunchOptional);
    auto* form = new QFormLayout(this);
    form->addRow("Control", &seControl_);
    form->addRow("Time", &eTime_);
    form->addRow("Status", &cbStatus_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

}  // namespace orv
