// Field selection dialog: tick list, select/unselect/invert, record limit check on OK.
#include "orvalis/ui/widgets/field_selection_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "orvalis/ui/widgets/list_items.h"
#include "orvalis/db/table_export.h"

namespace orv {

// Every field starts ticked. A right click offers "Invert selection". The limit combo box is
// editable, so any number can be typed besides the presets.
TfrmFieldSelection::TfrmFieldSelection(const QStringList& fields, QWidget* parent) : QDialog(parent) {
    setObjectName("frmFieldSelection");
    setWindowTitle("Field Selection");
    auto* layout = new QVBoxLayout(this);
    lbFields_.setObjectName("lbFields");
    for (const QString& f : fields) AddTickItem(lbFields_, f, true);
    lbFields_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&lbFields_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction("Invert selection", this, [this] { InvertSelection(); });
        menu.exec(lbFields_.mapToGlobal(pos));
    });
    layout->addWidget(&lbFields_);
    auto* row = new QHBoxLayout;
    auto* all = new QPushButton("&Select All", this);
    auto* none = new QPushButton("&Unselect All", this);
    connect(all, &QPushButton::clicked, this, [this] { SelectAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { SelectAll(false); });
    row->addWidget(all);
    row->addWidget(none);
    layout->addLayout(row);
    layout->addWidget(new QLabel("Limit number of exported records to:", this));
    cbLimit_.setObjectName("cbLimit");
    cbLimit_.setEditable(true);
    cbLimit_.addItems({"All", "100", "200", "500", "1000", "5000"});
    layout->addWidget(&cbLimit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through the overridden accept, which checks the limit; Cancel closes without any
    // check.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmFieldSelection::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(320, 420);
}

// Reads the tick state from the list on each call.
std::vector<int> TfrmFieldSelection::Selected() const { return TickedRows(lbFields_); }

// The trimmed combo text is parsed by ParseExportLimit. For example, "All" gives -1 and "abc"
// gives nullopt, which accept refuses.
std::optional<int> TfrmFieldSelection::Limit() const {
    return ParseExportLimit(cbLimit_.currentText().trimmed().toStdString());
}

void TfrmFieldSelection::SelectAll(bool ticked) { SetAllTicked(lbFields_, ticked); }

void TfrmFieldSelection::InvertSelection() { InvertTicks(lbFields_); }

// On an invalid limit the warning is shown and the dialog stays open for correction.
void TfrmFieldSelection::accept() {
    if (!Limit()) {
        QMessageBox::warning(this, windowTitle(), "You specified an invalid number of records to export!");
        return;
    }
    QDialog::accept();
}

}  // namespace orv
