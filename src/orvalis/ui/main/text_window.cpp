// Text windows: the editor child window and the fixed-pitch list window.
#include "orvalis/ui/main/text_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <stdexcept>

#include "orvalis/ui/widgets/fixed_font.h"

namespace orv {

TfMDItekst::TfMDItekst(QWidget* parent) : QWidget(parent) {
    setObjectName("fMDItekst");
    setWindowTitle("Text");
    // With WA_DeleteOnClose the window is destroyed once closeEvent accepts the close, so the
    // modified-text check there is the last chance to keep the edits.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu("&File");
    file->addAction("&Save", QKeySequence("Ctrl+S"), this, [this] { Save(); });
    file->addAction("&Print", QKeySequence("Ctrl+P"), this, [this] { Print(); });
    file->addAction("&Font", this, [this] { ChooseFont(); });
    file->addAction("&Find", this, [this] { ShowFind(); });
    layout->setMenuBar(bar);
    // No wrapping and both scroll bars always shown keep each long line on a single row.
    editor_.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f = editor_.font();
    f.setPointSize(10);
    editor_.setFont(f);
    layout->addWidget(&editor_);
    resize(640, 480);
}

// Reads the whole file as UTF-8 and goes through SetText, so a freshly loaded file counts as
// unmodified and closing it does not offer Save.
void TfMDItekst::LoadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot open " + path.toStdString());
    SetText(QString::fromUtf8(f.readAll()));
    setWindowTitle(path);
}

void TfMDItekst::SetText(const QString& text) {
    editor_.setPlainText(text);
    // Clearing the modified mark after replacing the text keeps closeEvent from offering Save for
    // text nobody has edited.
    editor_.document()->setModified(false);
}

bool TfMDItekst::Save() {
    // Overwrite confirmation is turned off in the file dialog because the Yes/No/Cancel question
    // below asks it instead.
    const QString path = QFileDialog::getSaveFileName(this, "Salvesta fail kui", windowTitle(), QString(), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) return false;
    if (QFileInfo::exists(path)) {
        const auto answer = QMessageBox::question(this, windowTitle(), path + " File already exists. Overwrite?",
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Only Yes goes on to write; No returns true without writing anything and Cancel returns
        // false.
        if (answer != QMessageBox::Yes) return answer == QMessageBox::No;
    }
    try {
        SaveToFile(path);
    } catch (const std::exception& e) {
        // Open and write failures from SaveToFile are shown in a box and reported as false, not
        // passed on.
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

void TfMDItekst::SaveToFile(const QString& path) {
    QFile f(path);
    // Truncate drops any longer old content, so the file holds exactly the editor text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
    const QByteArray bytes = editor_.toPlainText().toUtf8();
    // A short write counts as a failure; the modified mark is cleared only after every byte was
    // written.
    if (f.write(bytes) != bytes.size())
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
    editor_.document()->setModified(false);
}

void TfMDItekst::Print() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Nothing is printed when the dialog is cancelled.
    if (dialog.exec() != QDialog::Accepted) return;
    PrintTo(printer);
}

void TfMDItekst::PrintTo(QPrinter& printer) {
    printer.setDocName("PrintOut");
    editor_.document()->print(&printer);
}

void TfMDItekst::ChooseFont() {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, editor_.font(), this);
    if (ok) editor_.setFont(f);
}

void TfMDItekst::ShowFind() {
    bool ok = false;
    const QString text = QInputDialog::getText(this, "Find", "Find:", QLineEdit::Normal, QString(), &ok);
    // An empty search text or a cancelled dialog does nothing.
    if (ok && !text.isEmpty()) FindNext(text);
}

bool TfMDItekst::FindNext(const QString& text) {
    QTextCursor from = editor_.textCursor();
    // Without a selection the search starts at the top of the document, not at the caret; a hit
    // becomes the selection, so the next call continues behind it. Example: in "abcabc" with the
    // first "abc" selected (0..3), searching "abc" selects 3..6, and a further search finds
    // nothing because there is no wrap-around.
    const int start = from.hasSelection() ? from.selectionEnd() : 0;
    const QTextCursor hit = editor_.document()->find(text, start, QTextDocument::FindCaseSensitively);
    if (hit.isNull()) return false;
    editor_.setTextCursor(hit);
    editor_.setFocus();
    return true;
}

void TfMDItekst::closeEvent(QCloseEvent* event) {
    // The close goes ahead whatever Save returns, so cancelling the file dialog lets the edited
    // text be discarded.
    if (editor_.document()->isModified()) Save();
    event->accept();
}

QWidget* ShowLinesWindow(const QString& title, const QStringList& lines, QWidget* parent) {
    auto* view = new QPlainTextEdit(parent);
    // The Window flag makes the view its own top-level window even with a parent, while the parent
    // still owns it.
    view->setWindowFlag(Qt::Window, true);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(title);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(FixedFont(10));
    // Each list entry becomes one line of the read-only view.
    view->setPlainText(lines.join('\n'));
    view->resize(700, 500);
    view->show();
    return view;
}

}  // namespace orv
