// The Orvalis main window (TfResMain): menus, tool bar with the race selector, status bar
// and the area in which the child windows (server window, text windows) live.
#pragma once
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QSpinBox>
#include <functional>

namespace orv {

class TfResMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfResMain(QWidget* parent = nullptr);

    // Number of races; the race selector runs from 1 to days.
    void SetDays(int days);
    int Days() const { return days_; }
    // The current race (clamped to 1..Days).
    int ActiveDay() const { return seDay_.value(); }
    void SetActiveDay(int day);
    // The race selector is disabled while the data server runs.
    void SetRaceSelectorEnabled(bool enabled);
    bool RaceSelectorEnabled() const { return seDay_.isEnabled(); }
    QSpinBox& RaceSelector() { return seDay_; }

    // Looks up the name of a race for the tool bar; empty when unknown.
    void SetRaceNameLookup(std::function<QString(int)> lookup);
    QString RaceName() const { return lRaceName_.text(); }

    // Status bar: the second panel shows messages of other windows, the third the event directory.
    void SetStatusMessage(const QString& text);
    void SetEventDirText(const QString& text);

    QMdiArea& MdiArea() { return mdi_; }
    // Adds a child window to the work area and shows it.
    void AddChild(QWidget* child);
    // Shows a text in a new child text window.
    void ShowText(const QString& caption, const QString& text);

signals:
    void ActiveDayChanged(int day);

private:
    void OnDayChanged(int day);
    void UpdateRaceName();

    int days_ = 1;
    QMdiArea mdi_;
    QSpinBox seDay_;
    QLabel lRaceName_;
    QLabel statusMessage_;
    QLabel statusEventDir_;
    std::function<QString(int)> raceName_;
};

}  // namespace orv
