// The child text window "Text" (TfMDItekst): a plain-text editor without word wrap with
// Save, Print, Font and Find. Closing it while the text is modified runs Save first.
#pragma once
#include <QPlainTextEdit>
#include <QWidget>

class QPrinter;

namespace orv {

class TfMDItekst : public QWidget {
    Q_OBJECT
public:
    explicit TfMDItekst(QWidget* parent = nullptr);

    // Shows a file's text (font size 10); the caption becomes the file name. Throws
    // std::runtime_error when it cannot be read.
    void LoadFile(const QString& path);
    void SetText(const QString& text);
    QPlainTextEdit& Editor() { return editor_; }

    // "&Save": asks for a file name (proposed: the caption), confirms overwriting, saves.
    // Returns false when the operator cancelled.
    bool Save();
    // Writes the text to path and clears the modified mark; throws std::runtime_error.
    void SaveToFile(const QString& path);
    // "&Print": the printer dialog, then the whole text as the job "PrintOut".
    void Print();
    void PrintTo(QPrinter& printer);
    void ChooseFont();
    void ShowFind();
    // Searches with matching case forward from the end of the selection (from the start
    // when nothing is selected); selects the first hit. Returns false when there is none.
    bool FindNext(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPlainTextEdit editor_;
};

// The free-standing window that shows a list of lines in a fixed-pitch font
// ("Courier New" 10). It deletes itself on close.
QWidget* ShowLinesWindow(const QString& title, const QStringList& lines, QWidget* parent = nullptr);

}  // namespace orv
