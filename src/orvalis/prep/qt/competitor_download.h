// The two-step download of the federation's competitor list on Qt Network: the service
// address (ending "?ask=COMPETITORLIST") answers with the address of the list, which is then
// fetched into the list file. Redirects are followed up to 5 times; an HTTP error ends with
// "Failed : " + status code + " " + reason; a proxy is used when host and port are given;
// an answer larger than 200 MB is refused.
#pragma once
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

namespace orv {

struct DownloadProxy {
    QString host;
    QString port;
};

class CompetitorListDownload : public QObject {
    Q_OBJECT
public:
    explicit CompetitorListDownload(QObject* parent = nullptr);
    ~CompetitorListDownload() override;

    // Starts the first request; the list arrives in listFile.
    void Start(const QUrl& serviceRequest, const QString& listFile, const DownloadProxy& proxy = {});
    void Abort();
    bool Running() const { return !reply_.isNull(); }

signals:
    void Log(const QString& line);
    void Status(const QString& text);
    // ok: the list file holds what the list address sent; else error holds the reason
    // (empty when the service named no list).
    void Finished(bool ok, const QString& error);

private:
    QNetworkRequest Request(const QUrl& url) const;
    void OnAddress();
    void OnList();
    // The reply's failure as shown in the status bar; empty when it succeeded.
    static QString Failure(QNetworkReply* reply);

    QNetworkAccessManager net_;
    QPointer<QNetworkReply> reply_;
    QString listFile_;
};

struct DownloadOutcome {
    bool ok = false;
    QString error;
    QStringList log;
};

// Runs a download to its end in a local event loop (command line, tests); gives up after
// timeoutMs.
DownloadOutcome DownloadCompetitorList(const QUrl& serviceRequest, const QString& listFile,
                                       const DownloadProxy& proxy = {}, int timeoutMs = 120000);

// The service address with "?ask=COMPETITORLIST" added.
QUrl CompetitorListRequest(const QString& serviceAddress);

}  // namespace orv
