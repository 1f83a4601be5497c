// The small dialogs of event preparation: the race selection `TfSelectDays` ("Select races"),
// the check-list chooser `TfChooseSelect` ("Choose reports"), the numbers-list line chooser
// `TfSelectNumber` ("Select first number for:") and the number entry `TfEnterNumber`.
#pragma once
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <optional>

namespace orv {

class TfSelectDays : public QDialog {
    Q_OBJECT
public:
    // races: the number of races N; days: the runner's startdays text.
    TfSelectDays(int races, const QString& days, QWidget* parent = nullptr);
    // N characters, "X" for a ticked race and "0" for an unticked one.
    QString Days() const;
    QListWidget& List() { return lbDays_; }

private:
    QListWidget lbDays_;
};

class TfChooseSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfChooseSelect(const QStringList& items, QWidget* parent = nullptr);
    std::vector<int> Ticked() const;
    // A double-click inverts every tick.
    void InvertAll();
    QListWidget& List() { return lbItems_; }

private:
    QListWidget lbItems_;
};

class TfSelectNumber : public QDialog {
    Q_OBJECT
public:
    // lines: the numbers list ("numbers.txt"); empty shows "No number file".
    TfSelectNumber(const QString& label, const QStringList& lines, QWidget* parent = nullptr);
    // The chosen line's number; nullopt when none.
    std::optional<int> Number() const;
    QListWidget& List() { return lbNumbers_; }
    bool OkEnabled() const;

private:
    void UpdateOk();
    QListWidget lbNumbers_;
    QDialogButtonBox* buttons_ = nullptr;
};

class TfEnterNumber : public QDialog {
    Q_OBJECT
public:
    TfEnterNumber(const QString& caption, const QString& label, int min, int max, int start, QWidget* parent = nullptr);
    int Value() const { return seNumber_.value(); }
    QSpinBox& Spin() { return seNumber_; }
    // Asks and returns the number; nullopt when cancelled.
    static std::optional<int> Ask(QWidget* parent, const QString& caption, const QString& label, int min, int max,
                                  int start);

private:
    QSpinBox seNumber_;
};

}  // namespace orv
