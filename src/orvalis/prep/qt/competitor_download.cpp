// Competitor list download: two requests, redirects, proxy, size limit.
#include "orvalis/prep/qt/competitor_download.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkProxy>
#include <QTimer>

#include "orvalis/prep/competitor_envelope.h"

namespace orv {

namespace {

constexpr qint64 kMaxAnswerBytes = static_cast<qint64>(kMaxCompetitorListBytes);

}  // namespace

CompetitorListDownload::CompetitorListDownload(QObject* parent) : QObject(parent) {}

// Destruction aborts a running request, so no reply can call back into a deleted object.
CompetitorListDownload::~CompetitorListDownload() { Abort(); }

QUrl CompetitorListRequest(const QString& serviceAddress) {
    return QUrl(serviceAddress.trimmed() + "?ask=COMPETITORLIST");
}

QNetworkRequest CompetitorListDownload::Request(const QUrl& url) const {
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::UserAgentHeader, "Mozilla/4.0 (compatible; ICS)");
    r.setRawHeader("Accept", "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    // This policy follows redirects but not from HTTPS to HTTP. HTTP/2 is switched off for these
    // requests.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    r.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return r;
}

void CompetitorListDownload::Start(const QUrl& serviceRequest, const QString& listFile, const DownloadProxy& proxy) {
    // A new Start drops any running request first, so only one reply is ever tracked.
    Abort();
    listFile_ = listFile;
    // The proxy is used only when both host and port are non-blank. A port that is not a number
    // gives 0 through toUShort.
    if (!proxy.host.trimmed().isEmpty() && !proxy.port.trimmed().isEmpty())
        net_.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host.trimmed(), proxy.port.trimmed().toUShort()));
    else
        net_.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    reply_ = net_.get(Request(serviceRequest));
    connect(reply_, &QNetworkReply::finished, this, &CompetitorListDownload::OnAddress);
}

void CompetitorListDownload::Abort() {
    if (!reply_) return;
    QNetworkReply* r = reply_;
    reply_.clear();
    // Disconnecting before the abort keeps the finished signal from reaching OnAddress or OnList.
    // deleteLater is used because the reply may still be delivering a signal.
    r->disconnect(this);
    r->abort();
    r->deleteLater();
}

QString CompetitorListDownload::Failure(QNetworkReply* reply) {
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP status of 400 or more takes precedence over the network error text, for example
    // "Failed : 404 Not Found".
    if (code.isValid() && code.toInt() >= 400)
        return QString("Failed : %1 %2")
            .arg(code.toInt())
            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    if (reply->error() != QNetworkReply::NoError) return "Failed : " + reply->errorString();
    return {};
}

void CompetitorListDownload::OnAddress() {
    // reply_ is cleared first, so Running is false while the answer is handled and Abort leaves
    // this reply alone.
    QNetworkReply* r = reply_;
    reply_.clear();
    r->deleteLater();
    if (const QString f = Failure(r); !f.isEmpty()) {
        emit Status(f);
        emit Finished(false, f);
        return;
    }
    // Only the first 4096 bytes of the first answer are read; trimmed, they are the list address.
    // An empty answer ends with ok false and an empty error, which is the "no list" case.
    const QByteArray body = r->read(4096).trimmed();
    if (body.isEmpty()) {
        emit Finished(false, QString());
        return;
    }
    emit Log(QString::fromUtf8(body));
    // A relative address is resolved against the first reply's final URL, after any redirects.
    const QUrl listUrl = r->url().resolved(QUrl(QString::fromUtf8(body)));
    reply_ = net_.get(Request(listUrl));
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Aborting makes the reply finish with an error, which OnList reports through Failure.
        if (received > kMaxAnswerBytes && reply_) reply_->abort();
    });
    connect(reply_, &QNetworkReply::finished, this, &CompetitorListDownload::OnList);
}

void CompetitorListDownload::OnList() {
    QNetworkReply* r = reply_;
    reply_.clear();
    r->deleteLater();
    QString f = Failure(r);
    const QByteArray body = r->readAll();
    // This checks the whole body against the limit, in case it was not aborted during progress.
    if (f.isEmpty() && body.size() > kMaxAnswerBytes) f = "Failed : the list is larger than 200 MB";
    if (!f.isEmpty()) {
        emit Status(f);
        emit Finished(false, f);
        return;
    }
    emit Status(QString("Received %1 bytes").arg(body.size()));
    if (body.isEmpty()) {
        emit Finished(false, "Failed : the list is empty");
        return;
    }
    QFile out(listFile_);
    // A write that stores fewer bytes than the body counts as a failure too.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(body) != body.size()) {
        const QString e = "Cannot write " + listFile_ + ": " + out.errorString();
        emit Finished(false, e);
        return;
    }
    out.close();
    emit Log("Download OK");
    emit Finished(true, QString());
}

DownloadOutcome DownloadCompetitorList(const QUrl& serviceRequest, const QString& listFile, const DownloadProxy& proxy,
                                       int timeoutMs) {
    DownloadOutcome out;
    CompetitorListDownload d;
    QEventLoop loop;
    QObject::connect(&d, &CompetitorListDownload::Log, &loop, [&](const QString& l) { out.log << l; });
    QObject::connect(&d, &CompetitorListDownload::Finished, &loop, [&](bool ok, const QString& e) {
        out.ok = ok;
        out.error = e;
        loop.quit();
    });
    // The timer's context is the loop, so the lambda cannot run once the loop is gone after the
    // return.
    QTimer::singleShot(timeoutMs, &loop, [&] {
        // Abort disconnects the reply, so Finished is never emitted after a timeout and ok stays
        // false.
        d.Abort();
        out.error = "Failed : no answer in time";
        loop.quit();
    });
    d.Start(serviceRequest, listFile, proxy);
    // Blocks until Finished arrives or the timer quits the loop.
    loop.exec();
    return out;
}

}  // namespace orv
