// The start dialog: the program's name, the event directory field prefilled with the last
// event, and "Choose event", a directory chooser that can also create a new directory.
#pragma once
#include <QDialog>
#include <QLineEdit>

namespace orv {

class TfStartForm : public QDialog {
    Q_OBJECT
public:
    explicit TfStartForm(const QString& lastEventDir, QWidget* parent = nullptr);
    QString EventDir() const { return eEventDir_.text().trimmed(); }
    void SetEventDir(const QString& dir) { eEventDir_.setText(dir); }

private:
    void ChooseEvent();
    QLineEdit eEventDir_;
};

}  // namespace orv
