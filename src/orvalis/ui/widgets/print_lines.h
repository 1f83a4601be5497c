// Printing a list of text lines as the preparation windows do: Courier New 12, lines from
// x 30 and y 20 advancing by 1.2 times the height of the letter I, a new page when the next
// line would come within 10 of the page's end.
#pragma once
#include <QPageLayout>
#include <QStringList>

class QPrinter;
class QWidget;

namespace orv {

void PrintLinesTo(QPrinter& printer, const QStringList& lines);
// The printer dialog, then the job with the title; false when the operator cancelled.
bool PrintLines(QWidget* parent, const QString& title, const QStringList& lines,
                QPageLayout::Orientation orientation = QPageLayout::Portrait);

}  // namespace orv
