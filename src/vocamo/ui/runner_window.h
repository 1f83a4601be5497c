// `TfAndmed`, the runner window shown by the number search: name, class,
// number, club, chip, start, finish and result, and a button that opens the runner's class.
#pragma once
#include <QDialog>

#include "vocamo/model/speaker_records.h"

namespace orv {

class TfAndmed : public QDialog {
    Q_OBJECT
public:
    // chip: the runner's SI card number ("" when the server did not give it); language as in
    // the settings (0 Estonian, 1 English).
    TfAndmed(const tIndivTulemus& runner, const QString& chip, int language, QWidget* parent = nullptr);
    QString InfoText() const { return info_; }

signals:
    // The button under the data: open the runner's class.
    void openClass(const QString& className);

private:
    QString info_;
};

}  // namespace orv
