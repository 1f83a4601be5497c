// Competitor list download dialog.
#include "orvalis/ui/prep/online_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "orvalis/prep/runners_db.h"
#include "orvalis/ui/widgets/busy_cursor.h"
#include "orvalis/ui/widgets/form_values.h"

namespace orv {

TfOnline::TfOnline(Database& runners, const QUrl& request, const QString& listFile, const QString& iniPath,
                   QWidget* parent)
    : QDialog(parent), runners_(runners), request_(request), listFile_(listFile), iniPath_(iniPath) {
    setObjectName("fOnline");
    setWindowTitle("Online");
    auto* layout = new QVBoxLayout(this);
    auto* proxy = new QGroupBox("Proxy", this);
    auto* pf = new QFormLayout(proxy);
    leProxyServer_.setObjectName("leProxyServer");
    leProxyPort_.setObjectName("leProxyPort");
    pf->addRow("Proxy server", &leProxyServer_);
    pf->addRow("Port", &leProxyPort_);
    layout->addWidget(proxy);
    btnStart_.setObjectName("btnStart");
    layout->addWidget(&btnStart_);
    mLog_.setObjectName("mLog");
    mLog_.setReadOnly(true);
    // With the skip property set to false the log takes part in the stored form values, so it is
    // cleared after loading to start empty.
    mLog_.setProperty(kSkipFormValueProperty, false);
    layout->addWidget(&mLog_);
    sbStatus_ = new QStatusBar(this);
    sbStatus_->setObjectName("sbStatus");
    sbStatus_->setSizeGripEnabled(false);
    layout->addWidget(sbStatus_);
    connect(&btnStart_, &QPushButton::clicked, this, &TfOnline::Start);
    connect(&download_, &CompetitorListDownload::Log, this, &TfOnline::AddLog);
    connect(&download_, &CompetitorListDownload::Status, this, [this](const QString& s) { sbStatus_->showMessage(s); });
    connect(&download_, &CompetitorListDownload::Finished, this, &TfOnline::OnFinished);
    try {
        LoadFormValues(*this, iniPath_.toStdString());
    } catch (const std::exception&) {
        // An unreadable setup file leaves the proxy fields empty.
    }
    mLog_.clear();
    resize(460, 380);
}

void TfOnline::AddLog(const QString& line) { mLog_.appendPlainText(line); }

void TfOnline::Start() {
    // Start stays disabled during the download; OnFinished enables it again only when the service
    // named no list.
    btnStart_.setEnabled(false);
    arrived_ = false;
    download_.Start(request_, listFile_, DownloadProxy{leProxyServer_.text(), leProxyPort_.text()});
}

void TfOnline::OnFinished(bool ok, const QString& error) {
    if (!ok) {
        // A failure with an error text keeps Start disabled and only logs the error; either way
        // ImportDone reports false.
        if (error.isEmpty()) btnStart_.setEnabled(true);  // the service named no list
        else AddLog(error);
        emit ImportDone(false);
        return;
    }
    arrived_ = true;
    AddLog("Import start");
    bool imported = false;
    try {
        BusyCursor busy;
        // The downloaded file is merged into the runners database; on an exception the status bar
        // says nothing was stored.
        const MergeReport rep = ImportCompetitorListFile(runners_, listFile_.toStdString());
        AddLog(QString("Import OK: %1 added, %2 updated, %3 skipped").arg(rep.added).arg(rep.updated).arg(rep.skipped));
        imported = true;
    } catch (const std::exception& e) {
        AddLog(QString::fromUtf8(e.what()));
        sbStatus_->showMessage("Import failed, nothing stored");
    }
    emit ImportDone(imported);
    // The dialog closes by itself only after a successful import and while closeWhenDone_ is on.
    if (imported && closeWhenDone_) accept();
}

void TfOnline::done(int result) {
    // Any running download is aborted before the proxy fields are saved, for accept and reject
    // alike.
    download_.Abort();
    try {
        SaveFormValues(*this, iniPath_.toStdString());
    } catch (const std::exception&) {
        // The proxy fields are a convenience; a read-only setup file does not stop closing.
    }
    QDialog::done(result);
}

}  // namespace orv
