// The report viewer (TfwbReport, "Report viewer"): an embedded browser view of a written list
// page with "Print" (no dialog), "Print to", "Print preview", "Page setup", "Save as HTML",
// "Save as text" (UTF-16 LE, no byte-order mark) and "Close". The pointer is busy and the
// tool bar disabled while a page loads. Created once and reused; not modal.
#pragma once
#include <QMainWindow>
#include <QPrinter>
#include <QString>
#include <QToolBar>

#include <functional>
#include <memory>

class QWebEngineView;

namespace orv {

class TfwbReport : public QMainWindow {
    Q_OBJECT
public:
    explicit TfwbReport(QWidget* parent = nullptr);
    ~TfwbReport() override;

    // Shows a file (no history, no cache); the previous document stays until it has loaded.
    void ShowFile(const QString& path);
    bool Loading() const { return loading_; }
    bool HasDocument() const { return loaded_; }
    QString CurrentFile() const { return file_; }
    QToolBar& ToolBar() { return toolBar_; }
    QWebEngineView& View() { return *view_; }

    // The document's text (body) and HTML, handed to `done` when the view has them.
    void DocumentText(std::function<void(const QString&)> done);
    void DocumentHtml(std::function<void(const QString&)> done);

    // Menu operations; each does nothing while no document is loaded.
    void Print();      // the default printer, no dialog
    void PrintTo();    // with the printer dialog
    void PrintPreview();
    void PageSetup();
    void SaveAsHtml();
    void SaveAsText();
    // The writers behind the save commands, and a PDF file of the page with the page setup's
    // layout (tests, and what "Print to" offers as a PDF printer). Each calls `done` with an empty
    // text on success, else the message; the message is also shown unless quiet.
    void SaveHtmlTo(const QString& path, std::function<void(const QString&)> done = {});
    void SaveTextTo(const QString& path, std::function<void(const QString&)> done = {});
    void PrintToPdf(const QString& path, std::function<void(const QString&)> done = {});
    void SetQuiet(bool quiet) { quiet_ = quiet; }

signals:
    // A page finished loading (ok false when it failed).
    void Loaded(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetBusy(bool busy);
    void PrintOn(QPrinter& printer, std::function<void(bool)> done);
    void Report(const QString& error, const std::function<void(const QString&)>& done);
    // The save dialog beside the shown file; empty when cancelled.
    QString AskSavePath(const QString& title, const QString& filter, const QString& suffix);

    QWebEngineView* view_ = nullptr;
    QToolBar toolBar_;
    QPrinter printer_;
    QString file_;
    bool loading_ = false;
    bool loaded_ = false;
    bool busyCursor_ = false;
    bool printing_ = false;
    bool quiet_ = false;
};

// The environment Qt WebEngine needs before the application object exists: no sandbox when
// running as root (the sandbox refuses root), and shared OpenGL contexts.
void PrepareWebEngine();

}  // namespace orv
