// The "Enter Time" dialog.
#include "orvalis/ui/widgets/enter_time_dialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace orv {

// The format code is mapped by HmsFormat to the editor's layout, and the editor starts at value.
TfEnterTime::TfEnterTime(const QString& prompt, int value, int format, QWidget* parent)
    : QDialog(parent), prompt_(prompt) {
    setWindowTitle("Enter Time");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&prompt_);
    edit_.SetTimeFormat(HmsFormat(format));
    edit_.SetTimeInt(value);
    layout->addWidget(&edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The title replaces "Enter Time". value is only overwritten when the dialog is closed with OK.
bool TfEnterTime::Ask(QWidget* parent, const QString& title, const QString& prompt, int& value, int format) {
    TfEnterTime dlg(prompt, value, format, parent);
    dlg.setWindowTitle(title);
    if (dlg.exec() != QDialog::Accepted) return false;
    value = dlg.edit_.TimeInt();
    return true;
}

}  // namespace orv
