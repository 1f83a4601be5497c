// `TfAndmed`, the runner window ("Võistleja andmed") shown by the number search: name, class,
// number, club, chip, start, finish and result, and a button that opens the runner's class.
#pragma once
#include <QDialog>

#include "vocamo/model/speaker_records.h"

namespace orv::vocamo {

class TfAndmed : public QDialog {
    Q_OBJECT
public:
    // chip: the runner's SI card number ("" when the server did not give it).
    TfAndmed(const tIndivTulemus& runner, const QString& chip, QWidget* parent = nullptr);
    QString InfoText() const { return info_; }

signals:
    // "&Ava klassi tulemuste aken": open the runner's class.
    void openClass(const QString& className);

private:
    QString info_;
};

}  // namespace orv::vocamo
