// Main window frame: race selector, status bar panels, child window area.
#include "orvalis/ui/main_window.h"

#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>

#include "orvalis/ui/text_window.h"

namespace orv {

TfResMain::TfResMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("ResMain");
    setWindowTitle("Orvalis");
    setCentralWidget(&mdi_);
    seDay_.setObjectName("seDay");
    // The selector starts at 1..1 until SetDays gives the number of races.
    seDay_.setRange(1, 1);
    seDay_.setMinimumWidth(50);
    connect(&seDay_, &QSpinBox::valueChanged, this, &TfResMain::OnDayChanged);
    auto* bar = addToolBar("Race");
    bar->setObjectName("tbMain");
    bar->addWidget(new QLabel("Race ", this));
    bar->addWidget(&seDay_);
    lRaceName_.setObjectName("lRaceName");
    lRaceName_.setContentsMargins(8, 0, 8, 0);
    bar->addWidget(&lRaceName_);
    statusBar()->addWidget(&statusMessage_, 2);
    statusBar()->addWidget(&statusEventDir_, 1);
    resize(1100, 720);
}

void TfResMain::SetDays(int days) {
    // Values below 1 become 1, so the selector always offers race 1; e.g. SetDays(0) gives the
    // range 1..1, and setRange pulls a higher current value down into the new range.
    days_ = std::max(1, days);
    seDay_.setRange(1, days_);
}

void TfResMain::SetActiveDay(int day) {
    // Out-of-range days are clamped, e.g. day 5 with 3 races selects 3. The name is refreshed here
    // because valueChanged, and with it OnDayChanged, fires only when the value actually changes.
    seDay_.setValue(std::clamp(day, 1, days_));
    UpdateRaceName();
}

void TfResMain::SetRaceSelectorEnabled(bool enabled) { seDay_.setEnabled(enabled); }

void TfResMain::SetRaceNameLookup(std::function<QString(int)> lookup) {
    raceName_ = std::move(lookup);
    UpdateRaceName();
}

void TfResMain::SetStatusMessage(const QString& text) {
    statusMessage_.setText(text);
    // repaint() paints at once, so the message shows even while the caller keeps the event loop
    // busy.
    statusMessage_.repaint();
}

void TfResMain::SetEventDirText(const QString& text) { statusEventDir_.setText(text); }

void TfResMain::AddChild(QWidget* child) {
    QMdiSubWindow* sub = mdi_.addSubWindow(child);
    // The sub-window copies the child's delete-on-close setting, so a child that deletes itself on
    // close takes its frame with it.
    sub->setAttribute(Qt::WA_DeleteOnClose, child->testAttribute(Qt::WA_DeleteOnClose));
    child->show();
}

void TfResMain::ShowText(const QString& caption, const QString& text) {
    auto* w = new TfMDItekst;
    // The caption set here is also what Save proposes as the file name.
    w->SetText(text);
    w->setWindowTitle(caption);
    AddChild(w);
}

void TfResMain::OnDayChanged(int day) {
    UpdateRaceName();
    emit ActiveDayChanged(day);
}

void TfResMain::UpdateRaceName() {
    // With no lookup set the label stays empty.
    lRaceName_.setText(raceName_ ? raceName_(seDay_.value()) : QString());
}

}  // namespace orv
