// Start dialog layout and the directory chooser.
#include "orvalis/ui/main/start_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

// The title label is drawn at twice the default point size. OK and Cancel map to accept and
// reject, and the caller reads EventDir afterwards.
TfStartForm::TfStartForm(const QString& lastEventDir, QWidget* parent) : QDialog(parent) {
    setObjectName("fStartForm");
    setWindowTitle("Orvalis");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("ORVALIS", this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(new QLabel("Event directory:", this));
    auto* row = new QHBoxLayout;
    eEventDir_.setObjectName("eEventDir");
    eEventDir_.setText(lastEventDir);
    eEventDir_.setMinimumWidth(360);
    row->addWidget(&eEventDir_);
    auto* choose = new QPushButton("Choose event", this);
    connect(choose, &QPushButton::clicked, this, &TfStartForm::ChooseEvent);
    row->addWidget(choose);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TfStartForm::ChooseEvent() {
    // The Qt directory dialog offers "Create New Folder", so a new event can be made here.
    const QString dir = QFileDialog::getExistingDirectory(this, "Choose event", EventDir(),
                                                          QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled chooser returns an empty string, which leaves the field unchanged.
    if (!dir.isEmpty()) eEventDir_.setText(dir);
}

}  // namespace orv
