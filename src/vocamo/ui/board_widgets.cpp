// Shared board widgets.
#include "vocamo/ui/board_widgets.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

#include "vocamo/ui/speaker_texts.h"

namespace orv {

// The page is created without a parent; the caller must place it in a layout or own it. The system
// fixed font keeps padded columns aligned.
QPlainTextEdit* FixedTextPage(int pointSize) {
    auto* edit = new QPlainTextEdit;
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize);
    edit->setFont(font);
    return edit;
}

// setPlainText resets the scroll bar, so its position is saved first and restored after the
// refresh. Each line, the last included, ends with a newline.
void SetLines(QPlainTextEdit* page, const std::vector<std::string>& lines) {
    QString text;
    for (const auto& l : lines) text += QString::fromStdString(l) + "\n";
    const int scroll = page->verticalScrollBar()->value();
    page->setPlainText(text);
    page->verticalScrollBar()->setValue(scroll);
}

// The label's own font, made bold and two points larger.
QLabel* TitleLabel(const QString& text) {
    auto* label = new QLabel(text);
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    label->setFont(bold);
    return label;
}

// The widgets sit at the right after a stretch, in the order status, pushed, updated, update,
// close. The pushed label starts hidden. addWidget gives them their parent, and the caller
// connects the buttons.
BoardHeader AddBoardHeader(QHBoxLayout* row, int language) {
    const SpeakerTexts& t = TextsFor(language);
    BoardHeader h;
    h.status = new QLabel;
    h.status->setStyleSheet("color: #c00000;");
    h.pushed = new QLabel;
    h.pushed->setStyleSheet("color: #a00000;");
    h.pushed->hide();
    h.updated = new QLabel;
    h.update = new QPushButton(t.update);
    h.close = new QPushButton(t.close);
    row->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{h.status, h.pushed, h.updated, h.update, h.close}) row->addWidget(w);
    return h;
}

// Cells cannot be edited and a click selects the whole row.
void SetUpBoardGrid(QTableWidget* grid, int pointSize) {
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont font = grid->font();
    font.setPointSize(pointSize);
    grid->setFont(font);
}

// The marks are those set in rowMark by ApplyPush: "OK" for a readout gives yellow, "F" gives
// green, and any other mark gives white.
QColor RowColour(const std::string& mark) {
    if (mark == "OK") return QColor(255, 255, 0);
    if (mark == "F") return QColor(0, 255, 0);
    return Qt::white;
}

}  // namespace orv
