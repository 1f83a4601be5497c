// Competitor list download end to end against a local HTTP service on 127.0.0.1: the address
// step, a redirect, a compressed envelope in three chunks merged into "runners.abs", a 404,
// an empty answer and a broken envelope.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

#include "orvalis/db/event_database.h"
#include "orvalis/prep/competitor_envelope.h"
#include "orvalis/prep/entry_file.h"
#include "orvalis/prep/runners_db.h"
#include "orvalis/prep/qt/competitor_download.h"

using namespace orv;

namespace {

// Canned reply for one request target: code and reason form the status line, the body goes out
// with a Content-Length header, and a Location header is added only when location is non-empty.
struct Answer {
    int code = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QByteArray location;
};

// A small HTTP/1.0 service: one answer per path, the connection closed after it.
class LocalService : public QObject {
public:
    // Port 0 lets the system pick a free port, which Base() reads back. Pending connections are
    // drained in a loop because one newConnection signal can cover several, and each socket
    // deletes itself once disconnected.
    LocalService() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { Serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString Base() const { return QString("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // Keyed by the request target (path plus query). A target with no entry gets a 404 in Serve.
    std::map<QByteArray, Answer> answers;
    // Every served target in arrival order, so a test can count round trips.
    QList<QByteArray> requests;
    QByteArray lastUserAgent;

private:
    // A request can arrive over several readyRead calls, so bytes build up per socket until the
    // blank line ending the headers shows. Only then is it parsed: the target is the second
    // space-separated word, so "GET /moved HTTP/1.1" gives "/moved". After the answer the
    // connection is closed and the buffer erased, so a later socket at the same address starts
    // empty.
    void Serve(QTcpSocket* s) {
        buffers_[s] += s->readAll();
        const QByteArray& req = buffers_[s];
        if (!req.contains("\r\n\r\n")) return;
        const QByteArray target = req.split(' ').value(1);
        requests << target;
        // The header name is matched without regard to case. mid(11) skips the eleven characters
        // of "user-agent:".
        for (const QByteArray& line : req.split('\n'))
            if (line.toLower().startsWith("user-agent:")) lastUserAgent = line.mid(11).trimmed();
        const auto it = answers.find(target);
        const Answer a = it == answers.end() ? Answer{404, "Not Found", "none", {}} : it->second;
        QByteArray out = "HTTP/1.0 " + QByteArray::number(a.code) + " " + a.reason + "\r\n";
        if (!a.location.isEmpty()) out += "Location: " + a.location + "\r\n";
        out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        s->write(out);
        s->disconnectFromHost();
        buffers_.erase(s);
    }
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

// One competitor with name, PersonId and a preselected class short name, enough for the merge to
// add a row.
QByteArray Competitor(int id, const char* given, const char* family, const char* cls) {
    return QByteArray("<Competitor><Person><PersonName><Family>") + family + "</Family><Given>" + given +
           "</Given></PersonName><PersonId>" + QByteArray::number(id) +
           "</PersonId></Person><PreSelectedClass><ClassShortName>" + cls + "</ClassShortName></PreSelectedClass></Competitor>";
}

// The list is cut into at most `chunks` pieces, each deflated, base64-encoded and wrapped in Data.
// Example: size 10 and 3 chunks give step 4 and pieces of 4, 4 and 2 bytes. The +1 keeps step
// above zero when the list is shorter than chunks, and an empty list yields no Data element.
QByteArray Envelope(const QByteArray& list, int chunks) {
    QByteArray out = "<?xml version=\"1.0\"?><CompressedData>";
    const qsizetype step = list.size() / chunks + 1;
    for (qsizetype at = 0; at < list.size(); at += step) {
        const std::string part = list.mid(at, step).toStdString();
        out += "<Data>" + QByteArray::fromStdString(EncodeBase64(DeflateZlib(part))) + "</Data>";
    }
    return out + "</CompressedData>";
}

}  // namespace

// dir_ lives for the whole object, so ListFile() can keep a file left by an earlier slot; each
// slot starts its own LocalService.
class DownloadTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString ListFile() const { return dir_.filePath("eolrunners.xml"); }

private slots:
    void twoStepsRedirectEnvelopeIntoRunnersDb() {
        LocalService svc;
        const QByteArray list = "<CompetitorList>" + Competitor(10, "Mari", "Tamm", "N21") +
                                Competitor(11, "Jaan", "Kask", "M35") + Competitor(12, "Ann", "Saar", "Vali klass") +
                                "</CompetitorList>";
        // The first answer's body is the list address with a trailing CRLF, which the download has
        // to trim. That address redirects with 302 to the envelope, and the log is expected to
        // name it before "Download OK".
        svc.answers["/eteenused/eolservice.php?ask=COMPETITORLIST"] = {200, "OK", svc.Base().toUtf8() + "/moved\r\n", {}};
        svc.answers["/moved"] = {302, "Found", {}, "/lists/eol.xml"};
        svc.answers["/lists/eol.xml"] = {200, "OK", Envelope(list, 3), {}};
        const auto out = DownloadCompetitorList(CompetitorListRequest(svc.Base() + "/eteenused/eolservice.php"), ListFile());
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.log, QStringList({svc.Base() + "/moved", "Download OK"}));
        QCOMPARE(svc.lastUserAgent, QByteArray("Mozilla/4.0 (compatible; ICS)"));
        // The import reads the downloaded file. The expected sex "F" for N21 and the empty class
        // for "Vali klass" show what the merge derives from the class short name.
        Database db = OpenRunnersDatabase(dir_.path().toStdString());
        const MergeReport rep = ImportCompetitorListFile(db, ListFile().toStdString());
        QCOMPARE(rep.added, 3);
        const auto mari = FindRunnerDbByCode(db, "10");
        QVERIFY(mari.has_value());
        QCOMPARE(QString::fromStdString(mari->sex), QString("F"));
        QCOMPARE(QString::fromStdString(FindRunnerDbByCode(db, "12")->class_), QString());
    }

    void httpErrorsAreReportedAndNothingWritten() {
        LocalService svc;
        // The relative address "/gone.xml" has no answer, so it gets a 404. The file is removed
        // first so the test can show that a failed download writes nothing.
        svc.answers["/svc?ask=COMPETITORLIST"] = {200, "OK", "/gone.xml", {}};
        QFile::remove(ListFile());
        const auto out = DownloadCompetitorList(QUrl(svc.Base() + "/svc?ask=COMPETITORLIST"), ListFile());
        QVERIFY(!out.ok);
        QCOMPARE(out.error, QString("Failed : 404 Not Found"));
        QVERIFY(!QFile::exists(ListFile()));

        const auto first = DownloadCompetitorList(QUrl(svc.Base() + "/nothing"), ListFile());
        QCOMPARE(first.error, QString("Failed : 404 Not Found"));
    }

    void emptyAddressEndsQuietly() {
        LocalService svc;
        // After trimming, this body is an empty address. The call fails without an error text and
        // never sends a second request.
        svc.answers["/svc?ask=COMPETITORLIST"] = {200, "OK", "  \r\n", {}};
        const auto out = DownloadCompetitorList(QUrl(svc.Base() + "/svc?ask=COMPETITORLIST"), ListFile());
        QVERIFY(!out.ok);
        QVERIFY(out.error.isEmpty());
        QCOMPARE(svc.requests.size(), 1);
    }

    void brokenEnvelopeStoresNothing() {
        LocalService svc;
        svc.answers["/svc?ask=COMPETITORLIST"] = {200, "OK", "/list", {}};
        // The download only stores the body, so it succeeds. The broken envelope is refused at
        // import time, and a database in a separate folder shows that no row was kept.
        svc.answers["/list"] = {200, "OK", "<CompressedData><Data>eJzLSM3JyVcozy/KSQEA</Data><Data>AAAA</Data></CompressedData>", {}};
        const auto out = DownloadCompetitorList(QUrl(svc.Base() + "/svc?ask=COMPETITORLIST"), ListFile());
        QVERIFY(out.ok);
        QTemporaryDir own;
        Database db = OpenRunnersDatabase(own.path().toStdString());
        QVERIFY_THROWS_EXCEPTION(ImportError, ImportCompetitorListFile(db, ListFile().toStdString()));
        QVERIFY(FilterRunnersDb(db, {}, {}).empty());
    }

    void tooManyRedirectsFail() {
        LocalService svc;
        svc.answers["/svc?ask=COMPETITORLIST"] = {200, "OK", "/loop", {}};
        // This target redirects to itself without end.
        svc.answers["/loop"] = {302, "Found", {}, "/loop"};
        const auto out = DownloadCompetitorList(QUrl(svc.Base() + "/svc?ask=COMPETITORLIST"), ListFile());
        QVERIFY(!out.ok);
        QVERIFY(out.error.startsWith("Failed : "));
        // Cut after our limit of 5 redirects, far below Qt's own 50; the network layer may resend a
        // request once when the server closes a connection early, so a few extra requests may show.
        QVERIFY(svc.requests.size() < 20);
    }
};

// The .moc include is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DownloadTest)
#include "download_test.moc"
