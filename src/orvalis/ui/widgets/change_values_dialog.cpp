// The "Change" dialog.
#include "orvalis/ui/widgets/change_values_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>

namespace orv {

// Both line edits are prefilled. OK and Cancel are wired to accept and reject, so exec reports
// which one closed the dialog.
TfChangeValues::TfChangeValues(const QString& label1, const QString& value1, const QString& label2,
                               const QString& value2, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Change");
    auto* form = new QFormLayout(this);
    eFrom_.setText(value1);
    eTo_.setText(value2);
    form->addRow(label1, &eFrom_);
    form->addRow(label2, &eTo_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Runs the dialog modally. The pair is (first field, second field) and is returned only after OK;
// Cancel or closing the window gives nullopt.
std::optional<std::pair<QString, QString>> TfChangeValues::Ask(QWidget* parent, const QString& label1,
                                                              const QString& value1, const QString& label2,
                                                              const QString& value2) {
    TfChangeValues dlg(label1, value1, label2, value2, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(dlg.eFrom_.text(), dlg.eTo_.text());
}

}  // namespace orv
