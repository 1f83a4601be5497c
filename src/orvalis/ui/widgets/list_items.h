// The items of the windows' plain lists: their texts, and tick marks on lists whose items the
// operator ticks.
#pragma once
#include <QListWidget>
#include <QStringList>
#include <vector>

namespace orv {

// Appends an item the operator can tick, ticked or not.
QListWidgetItem* AddTickItem(QListWidget& list, const QString& text, bool ticked);
// The items' texts, top to bottom.
QStringList ItemTexts(const QListWidget& list);
// The rows of the ticked items, top to bottom.
std::vector<int> TickedRows(const QListWidget& list);
void SetAllTicked(QListWidget& list, bool ticked);
// Ticks the unticked items and unticks the ticked ones.
void InvertTicks(QListWidget& list);

}  // namespace orv
