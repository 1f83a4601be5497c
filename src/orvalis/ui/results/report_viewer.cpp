// Report viewer on Qt WebEngine.
#include "orvalis/ui/results/report_viewer.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "common/replace_file.h"
#include "common/utf16_text.h"

namespace orv {

// geteuid() of 0 means the process runs as root. An existing QTWEBENGINE_DISABLE_SANDBOX value is
// left as it is. Both settings take effect only if they are made before the application object is
// created.
void PrepareWebEngine() {
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

TfwbReport::TfwbReport(QWidget* parent) : QMainWindow(parent) {
    setObjectName("wbReport");
    setWindowTitle("Report viewer");
    view_ = new QWebEngineView(this);
    // With no HTTP cache, and the cache also cleared in ShowFile, a report rewritten under the
    // same path is shown fresh.
    view_->page()->profile()->setHttpCacheType(QWebEngineProfile::NoCache);
    // Lets the local report page reach other local files through file URLs.
    view_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    setCentralWidget(view_);
    toolBar_.setObjectName("tbReport");
    toolBar_.setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(&toolBar_);
    // Adds a tool bar action bound to a member function. The shortcut and the tool and status tips
    // are set only when given.
    auto add = [this](const QString& text, const QKeySequence& key, void (TfwbReport::*fn)(), const QString& hint = {}) {
        QAction* a = toolBar_.addAction(text, this, fn);
        if (!key.isEmpty()) a->setShortcut(key);
        if (!hint.isEmpty()) a->setToolTip(hint), a->setStatusTip(hint);
        return a;
    };
    add("Print", QKeySequence("Ctrl+P"), &TfwbReport::Print);
    add("Print to", QKeySequence("Ctrl+Alt+P"), &TfwbReport::PrintTo, "Print (with dialog)");
    add("Print preview", QKeySequence(Qt::Key_F5), &TfwbReport::PrintPreview);
    add("Page setup", {}, &TfwbReport::PageSetup);
    toolBar_.addSeparator();
    add("Save as HTML", QKeySequence("Ctrl+S"), &TfwbReport::SaveAsHtml, "Save report as HTML file");
    add("Save as text", QKeySequence("Ctrl+T"), &TfwbReport::SaveAsText);
    toolBar_.addSeparator();
    toolBar_.addAction("Close", this, &QWidget::close);

    connect(view_, &QWebEngineView::loadStarted, this, [this] {
        loading_ = true;
        SetBusy(true);
    });
    connect(view_, &QWebEngineView::loadProgress, this,
            [this](int p) { statusBar()->showMessage(QString("Loading %1 %2%").arg(file_).arg(p)); });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loading_ = false;
        // A failed load does not clear loaded_, because the previous document stays on screen and
        // the commands keep working on it.
        loaded_ = ok || loaded_;
        // History is cleared after each load, so the view never navigates back to an earlier
        // report.
        view_->history()->clear();
        SetBusy(false);
        statusBar()->showMessage(ok ? file_ : "Cannot show " + file_);
        emit Loaded(ok);
    });
    connect(view_->page(), &QWebEnginePage::linkHovered, this,
            [this](const QString& url) { statusBar()->showMessage(url.isEmpty() ? file_ : url); });
    resize(900, 700);
}

// Restores the override cursor if the window is destroyed while a page is still loading; otherwise
// the whole application would keep the wait cursor.
TfwbReport::~TfwbReport() { SetBusy(false); }

// busyCursor_ records whether this window pushed an override cursor, so pushes and restores stay
// paired: a second SetBusy(true) pushes nothing, and SetBusy(false) restores only what was pushed.
void TfwbReport::SetBusy(bool busy) {
    toolBar_.setEnabled(!busy);
    if (busy && !busyCursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!busy && busyCursor_) QApplication::restoreOverrideCursor();
    busyCursor_ = busy;
}

void TfwbReport::ShowFile(const QString& path) {
    file_ = path;
    view_->page()->profile()->clearHttpCache();
    view_->setUrl(QUrl::fromLocalFile(path));
}

void TfwbReport::closeEvent(QCloseEvent* event) {
    view_->stop();
    SetBusy(false);
    event->accept();
}

void TfwbReport::DocumentText(std::function<void(const QString&)> done) {
    // The script runs asynchronously, and a page without a body gives an empty text.
    view_->page()->runJavaScript("document.body ? document.body.innerText : ''",
                                 [done](const QVariant& v) { done(v.toString()); });
}

void TfwbReport::DocumentHtml(std::function<void(const QString&)> done) {
    view_->page()->toHtml([done](const QString& html) { done(html); });
}

void TfwbReport::Report(const QString& error, const std::function<void(const QString&)>& done) {
    if (!error.isEmpty() && !quiet_) QMessageBox::warning(this, "Report viewer", error);
    if (done) done(error);
}

// Only one print runs at a time; a call made while printing is ignored and its done is never
// called. The connection is shared with the lambda so that it can disconnect itself on the first
// printFinished.
void TfwbReport::PrintOn(QPrinter& printer, std::function<void(bool)> done) {
    if (printing_) return;
    printing_ = true;
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(view_, &QWebEngineView::printFinished, this, [this, conn, done](bool ok) {
        disconnect(*conn);
        printing_ = false;
        done(ok);
    });
    view_->print(&printer);
}

void TfwbReport::Print() {
    if (!loaded_) return;
    // An empty default printer name means no printer is installed.
    if (QPrinterInfo::defaultPrinterName().isEmpty()) {
        Report("No printer is installed; use \"Print to\" to print into a PDF file.", {});
        return;
    }
    printer_.setOutputFormat(QPrinter::NativeFormat);
    printer_.setPrinterName(QPrinterInfo::defaultPrinterName());
    PrintOn(printer_, [this](bool ok) { Report(ok ? QString() : "The page could not be printed.", {}); });
}

void TfwbReport::PrintTo() {
    if (!loaded_) return;
    QPrintDialog dlg(&printer_, this);
    if (dlg.exec() != QDialog::Accepted) return;
    // A PDF target chosen in the dialog goes to PrintToPdf, so the engine writes the file itself
    // instead of printing through the printer.
    if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty()) {
        PrintToPdf(printer_.outputFileName());
        return;
    }
    PrintOn(printer_, [this](bool ok) { Report(ok ? QString() : "The page could not be printed.", {}); });
}

// paintRequested expects the preview printer to be painted before the handler returns, but
// printing is asynchronous, so a local event loop waits for printFinished. The loop runs only
// while printing_ is set, because an ignored PrintOn never calls done and the loop would never
// end.
void TfwbReport::PrintPreview() {
    if (!loaded_) return;
    QPrintPreviewDialog preview(&printer_, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        QEventLoop loop;
        PrintOn(*printer, [&loop](bool) { loop.quit(); });
        if (printing_) loop.exec();
    });
    preview.exec();
}

void TfwbReport::PageSetup() {
    if (!loaded_) return;
    QPageSetupDialog dlg(&printer_, this);
    dlg.exec();
}

void TfwbReport::PrintToPdf(const QString& path, std::function<void(const QString&)> done) {
    if (!loaded_) return Report("No document is loaded", done);
    // The engine writes the PDF itself, so the text stays text (searchable, copyable).
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(view_->page(), &QWebEnginePage::pdfPrintingFinished, this,
                    [this, conn, path, done](const QString& file, bool ok) {
                        // pdfPrintingFinished is emitted for every PDF the page writes; the path
                        // check ignores other files. Success also needs the file to exist
                        // afterwards.
                        if (file != path) return;
                        disconnect(*conn);
                        Report(ok && QFile::exists(path) ? QString() : "Cannot write " + path, done);
                    });
    view_->page()->printToPdf(path, printer_.pageLayout());
}

// The dialog opens in the shown report's folder.
QString TfwbReport::AskSavePath(const QString& title, const QString& filter, const QString& suffix) {
    QFileDialog dlg(this, title, QFileInfo(file_).absolutePath(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(suffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

void TfwbReport::SaveAsHtml() {
    if (!loaded_) return;
    const QString path = AskSavePath("Save as HTML file", "HTML files (*.htm)", "htm");
    if (!path.isEmpty()) SaveHtmlTo(path);
}

void TfwbReport::SaveAsText() {
    if (!loaded_) return;
    const QString path = AskSavePath("Save as Text file", "Text files (*.txt);;All files (*.*)", "txt");
    if (!path.isEmpty()) SaveTextTo(path);
}

// The page's HTML arrives asynchronously. A write error goes through Report to both the message
// box and done, and success calls done with an empty text.
void TfwbReport::SaveHtmlTo(const QString& path, std::function<void(const QString&)> done) {
    if (!loaded_) return Report("No document is loaded", done);
    DocumentHtml([this, path, done](const QString& html) {
        try {
            ReplaceFile(path.toStdString(), html.toStdString());
        } catch (const std::exception& e) {
            return Report(QString::fromStdString(e.what()), done);
        }
        Report({}, done);
    });
}

void TfwbReport::SaveTextTo(const QString& path, std::function<void(const QString&)> done) {
    if (!loaded_) return Report("No document is loaded", done);
    DocumentText([this, path, done](const QString& text) {
        try {
            // The body text is written as a UTF-16 LE file.
            WriteUtf16LeFile(path.toStdString(), text.toStdString());
        } catch (const std::exception& e) {
            return Report(QString::fromStdString(e.what()), done);
        }
        Report({}, done);
    });
}

}  // namespace orv
