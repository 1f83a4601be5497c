// Class selection dialog: two lists, arrow buttons, class groups.
#include "orvalis/ui/widgets/select_class_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "orvalis/db/tdm_data.h"
#include "orvalis/shell/event_settings.h"
#include "orvalis/ui/widgets/list_items.h"

namespace orv {

namespace {

// Gives the short names in the order ReadClasses returns them, which is the table order that
// ReturnItem later restores.
QStringList ClassNames(TdmData& data) {
    QStringList out;
    for (const ClassRow& c : data.ReadClasses()) out << QString::fromStdString(c.shortname);
    return out;
}

}  // namespace

TfSelectClass::TfSelectClass(const QStringList& classes, const KeyValueList& groups, QWidget* parent)
    : QDialog(parent) {
    Build(classes, groups);
}

TfSelectClass::TfSelectClass(TdmData& data, const QString& eventDir, QWidget* parent) : QDialog(parent) {
    Build(ClassNames(data), EventSettings::Load(eventDir.toStdString()).vleClassGroups);
}

// order_ keeps the complete original order so that returned classes can find their place again,
// and groups_ is kept for ChooseGroup. The grid has three columns, with the arrow buttons in the
// middle one.
void TfSelectClass::Build(const QStringList& classes, const KeyValueList& groups) {
    setObjectName("fSelectClass");
    setWindowTitle("Select");
    order_ = classes;
    groups_ = groups;
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Classes:", this), 0, 0);
    grid->addWidget(new QLabel("Selected classes:", this), 0, 2);
    lbClasses_.setObjectName("lbClasses");
    lbSelected_.setObjectName("lbSelected");
    for (QListWidget* l : {&lbClasses_, &lbSelected_}) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbClasses_.addItems(classes);
    grid->addWidget(&lbClasses_, 1, 0);
    grid->addWidget(&lbSelected_, 1, 2);
    auto* buttons = new QVBoxLayout;
    // Pairs each caption with the member function it triggers. The buttons are stacked in this
    // order between two stretches.
    const std::pair<const char*, void (TfSelectClass::*)()> moves[] = {
        {">", &TfSelectClass::MoveSelected},
        {">>", &TfSelectClass::MoveAll},
        {"<", &TfSelectClass::ReturnSelected},
        {"<<", &TfSelectClass::ReturnAll},
    };
    buttons->addStretch();
    for (const auto& [caption, action] : moves) {
        auto* b = new QPushButton(caption, this);
        b->setMaximumWidth(40);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);
    // A double-click runs the same move as the single-arrow buttons, acting on the list's current
    // selection.
    connect(&lbClasses_, &QListWidget::itemDoubleClicked, this, [this] { MoveSelected(); });
    connect(&lbSelected_, &QListWidget::itemDoubleClicked, this, [this] { ReturnSelected(); });

    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(new QLabel("Class group:", this));
    cbGroups_.setObjectName("cbGroups");
    // The empty entry at index 0 means that no group is chosen. The activated handler ignores it,
    // and Run sets the combo back to it each time the dialog opens.
    cbGroups_.addItem(QString());
    for (const auto& [name, list] : groups) cbGroups_.addItem(QString::fromStdString(name));
    connect(&cbGroups_, &QComboBox::activated, this, [this](int i) {
        if (i > 0) ChooseGroup(cbGroups_.itemText(i));
    });
    groupRow->addWidget(&cbGroups_, 1);
    grid->addLayout(groupRow, 2, 0, 1, 3);
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ok, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(ok, 3, 0, 1, 3);
    resize(420, 420);
}

// With startEmpty, every selected class goes back to "Classes:" in table order before the dialog
// is shown.
bool TfSelectClass::Run(bool startEmpty) {
    if (startEmpty) ReturnAll();
    cbGroups_.setCurrentIndex(0);
    return exec() == QDialog::Accepted;
}

QStringList TfSelectClass::SelectedClasses() const { return ItemTexts(lbSelected_); }

// i advances only past items that stay, because takeItem shifts the following items up. Each moved
// item is deleted and recreated from its text. Moving to "Selected classes:" appends items in list
// order, while moving back goes through ReturnItem to restore table order.
void TfSelectClass::MoveItems(QListWidget& from, QListWidget& to, bool all) {
    for (int i = 0; i < from.count();) {
        QListWidgetItem* item = from.item(i);
        if (!all && !item->isSelected()) {
            ++i;
            continue;
        }
        const QString name = item->text();
        delete from.takeItem(i);
        if (&to == &lbSelected_) to.addItem(name);
        else ReturnItem(name);
    }
}

// Inserts before the first item whose position in order_ is not smaller than the name's. For
// example, with order A,B,C,D and Classes holding A,D, returning C (position 2) passes A (0),
// stops at D (3) and goes in at row 1. A name missing from order_ has position -1 and lands at row
// 0.
void TfSelectClass::ReturnItem(const QString& name) {
    const qsizetype pos = order_.indexOf(name);
    int row = 0;
    while (row < lbClasses_.count() && order_.indexOf(lbClasses_.item(row)->text()) < pos) ++row;
    lbClasses_.insertItem(row, name);
}

void TfSelectClass::MoveSelected() { MoveItems(lbClasses_, lbSelected_, false); }
void TfSelectClass::MoveAll() { MoveItems(lbClasses_, lbSelected_, true); }
void TfSelectClass::ReturnSelected() { MoveItems(lbSelected_, lbClasses_, false); }
void TfSelectClass::ReturnAll() { MoveItems(lbSelected_, lbClasses_, true); }

// Only the first group with a matching name is used. Its list is split on ';' and each part is
// trimmed, so empty parts such as the one after a trailing ';' are skipped. Classes that are not
// in "Classes:" (already selected or unknown) are skipped too, which prevents duplicates. The
// selection follows the group list's order.
void TfSelectClass::ChooseGroup(const QString& groupName) {
    for (const auto& [name, list] : groups_) {
        if (QString::fromStdString(name) != groupName) continue;
        for (const QString& part : QString::fromStdString(list).split(';')) {
            const QString cls = part.trimmed();
            if (cls.isEmpty()) continue;
            const auto found = lbClasses_.findItems(cls, Qt::MatchExactly);
            if (found.isEmpty()) continue;
            delete lbClasses_.takeItem(lbClasses_.row(found.first()));
            lbSelected_.addItem(cls);
        }
        return;
    }
}

}  // namespace orv
