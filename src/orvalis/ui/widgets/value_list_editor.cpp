// Value list editor: table with "Add" and "Delete" buttons.
#include "orvalis/ui/widgets/value_list_editor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

// Any change to an item sets changed_. eventFilter reports the change through Left only when the
// table itself loses focus.
ValueListEditor::ValueListEditor(const QString& keyTitle, const QString& valueTitle, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    table_.setColumnCount(2);
    table_.setHorizontalHeaderLabels({keyTitle, valueTitle});
    table_.horizontalHeader()->setStretchLastSection(true);
    table_.verticalHeader()->setDefaultSectionSize(22);
    table_.installEventFilter(this);
    table_.viewport()->installEventFilter(this);
    connect(&table_, &QTableWidget::itemChanged, this, [this] { changed_ = true; });
    layout->addWidget(&table_);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton("Add", this);
    auto* del = new QPushButton("Delete", this);
    // Appends an empty line and opens the editor straight away on its key cell.
    connect(add, &QPushButton::clicked, this, [this] {
        AddLine({}, {});
        table_.setCurrentCell(table_.rowCount() - 1, 0);
        table_.editItem(table_.item(table_.rowCount() - 1, 0));
    });
    // Deleting a line emits Left immediately instead of waiting for the focus to leave. changed_
    // stays set, so the next focus loss emits Left again.
    connect(del, &QPushButton::clicked, this, [this] {
        if (table_.currentRow() >= 0) {
            table_.removeRow(table_.currentRow());
            changed_ = true;
            emit Left();
        }
    });
    row->addWidget(add);
    row->addWidget(del);
    row->addStretch();
    layout->addLayout(row);
}

// setRowCount(0) drops the old lines. changed_ is cleared last because AddLine sets it, so a
// freshly loaded list does not count as edited.
void ValueListEditor::SetList(const KeyValueList& list) {
    table_.setRowCount(0);
    for (const auto& [k, v] : list) AddLine(QString::fromStdString(k), QString::fromStdString(v));
    changed_ = false;
}

// Keys are trimmed but values are not. A line whose key is blank is dropped, and a missing value
// cell gives an empty string.
KeyValueList ValueListEditor::List() const {
    KeyValueList out;
    for (int r = 0; r < table_.rowCount(); ++r) {
        const QTableWidgetItem* k = table_.item(r, 0);
        const QTableWidgetItem* v = table_.item(r, 1);
        const QString key = k ? k->text().trimmed() : QString();
        if (key.isEmpty()) continue;
        out.emplace_back(key.toStdString(), v ? v->text().toStdString() : std::string());
    }
    return out;
}

void ValueListEditor::AddLine(const QString& key, const QString& value) {
    const int r = table_.rowCount();
    table_.insertRow(r);
    table_.setItem(r, 0, new QTableWidgetItem(key));
    table_.setItem(r, 1, new QTableWidgetItem(value));
    changed_ = true;
}

// changed_ is cleared before emitting, so each batch of changes gives one Left on focus loss. The
// event is always passed on and never swallowed.
bool ValueListEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == &table_ && changed_) {
        changed_ = false;
        emit Left();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orv
