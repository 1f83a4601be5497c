// The competitor list download dialog "Online" (TfOnline): proxy fields (kept in the event's
// "setup.ini", section fOnline), "&Start", a log and a status bar. It downloads the list
// (prep/qt) and merges it into the runners database (prep) in one transaction.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include "orvalis/db/database.h"
#include "orvalis/prep/qt/competitor_download.h"

namespace orv {

class TfOnline : public QDialog {
    Q_OBJECT
public:
    // request: service address + "?ask=COMPETITORLIST"; listFile: temp folder's "eolrunners.xml";
    // iniPath: the event's "setup.ini".
    TfOnline(Database& runners, const QUrl& request, const QString& listFile, const QString& iniPath,
             QWidget* parent = nullptr);

    void Start();
    bool ListArrived() const { return arrived_; }
    QString LogText() const { return mLog_.toPlainText(); }
    QString StatusText() const { return sbStatus_->currentMessage(); }
    // Tests: the dialog stays open after the import.
    void SetCloseWhenDone(bool close) { closeWhenDone_ = close; }

    void done(int result) override;

signals:
    void ImportDone(bool ok);

private:
    void OnFinished(bool ok, const QString& error);
    void AddLog(const QString& line);

    Database& runners_;
    QUrl request_;
    QString listFile_;
    QString iniPath_;
    QLineEdit leProxyServer_;
    QLineEdit leProxyPort_;
    QPushButton btnStart_{"&Start"};
    QPlainTextEdit mLog_;
    QStatusBar* sbStatus_;
    CompetitorListDownload download_;
    bool arrived_ = false;
    bool closeWhenDone_ = true;
};

}  // namespace orv
