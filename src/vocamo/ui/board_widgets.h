// Pieces the class and relay boards share: the fixed-pitch text page, the class title, the
// right-hand header (load status, pushed-data and update labels, update and close buttons)
// and the row colours of the marks.
#pragma once
#include <QColor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

class QHBoxLayout;
class QTableWidget;

namespace orv {

QPlainTextEdit* FixedTextPage(int pointSize);
void SetLines(QPlainTextEdit* page, const std::vector<std::string>& lines);
QLabel* TitleLabel(const QString& text);

struct BoardHeader {
    QLabel* status = nullptr;  // "Laadimine ebaõnnestus: …"
    QLabel* pushed = nullptr;  // server clock of the last push, hidden until one comes
    QLabel* updated = nullptr; // server clock of the last load
    QPushButton* update = nullptr;
    QPushButton* close = nullptr;
};
// Adds the header's widgets to the right end of a row.
BoardHeader AddBoardHeader(QHBoxLayout* row, int language);

// A read-only grid of whole rows without a row header, in the grid font size.
void SetUpBoardGrid(QTableWidget* grid, int pointSize);

// White for a runner on the course, yellow after a pushed readout ("OK"), green after a time
// entered by hand ("F").
QColor RowColour(const std::string& mark);

}  // namespace orv
