// Texts and tick marks of list items.
#include "orvalis/ui/widgets/list_items.h"

namespace orv {

// The list owns the new item, so it is appended at the bottom. The user-checkable flag is added to
// the existing flags so that the operator can toggle the tick.
QListWidgetItem* AddTickItem(QListWidget& list, const QString& text, bool ticked) {
    auto* item = new QListWidgetItem(text, &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QStringList ItemTexts(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

// Rows are collected from top to bottom, so they come out ascending. An empty list, or one with
// nothing ticked, gives an empty vector.
std::vector<int> TickedRows(const QListWidget& list) {
    std::vector<int> out;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked) out.push_back(i);
    return out;
}

void SetAllTicked(QListWidget& list, bool ticked) {
    for (int i = 0; i < list.count(); ++i) list.item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// For example, ticks on rows 0 and 2 of three items become a tick only on row 1.
void InvertTicks(QListWidget& list) {
    for (int i = 0; i < list.count(); ++i) {
        QListWidgetItem* item = list.item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

}  // namespace orv
