// The TCP line transport against a QTcpServer the test drives: lines cut at LF whatever the chunks, CR LF sent,
// a line without end that grows too long, the server going away, and no report after the client's own close.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>

#include "../../support/qt_spin.h"
#include "tessil/flow/qt/qt_line_transport.h"

namespace orv::test {
namespace {

// Counts connects and disconnects, keeps the last code and error text of a disconnect and every
// line received, for the tests to check.
struct Recorder : AsyncLineListener {
    void OnConnected() override { ++connected; }
    void OnLine(const std::string& line) override { lines.push_back(line); }
    void OnDisconnected(int code, const std::string& error) override {
        ++disconnected;
        lastCode = code;
        lastError = error;
    }
    int connected = 0, disconnected = 0, lastCode = 0;
    std::string lastError;
    std::vector<std::string> lines;
};

struct TransportRig {
    TransportRig() {
        App();
        // Port 0 lets the system pick a free port, which serverPort then reports.
        server.listen(QHostAddress::LocalHost, 0);
        transport.SetListener(&rec);
        transport.Connect("127.0.0.1", server.serverPort());
        // The event loop runs until the server has the connection waiting and the listener has
        // seen OnConnected once.
        Spin([&] { return server.hasPendingConnections() && rec.connected == 1; });
        peer = server.nextPendingConnection();
    }
    void Write(const QByteArray& bytes) {
        peer->write(bytes);
        peer->flush();
    }
    QTcpServer server;
    QtLineTransport transport;
    Recorder rec;
    QTcpSocket* peer = nullptr;
};

TEST(QtLineTransport, LinesWhateverTheChunks) {
    TransportRig r;
    ASSERT_NE(r.peer, nullptr);
    EXPECT_TRUE(r.transport.IsConnected());
    // One line is split across writes, and so is a CR LF; the always-false Spin just runs events
    // for 50 ms so each chunk arrives on its own.
    r.Write("O*V Wel");
    Spin([&] { return false; }, 50);
    r.Write("come\r\nOK\r");
    Spin([&] { return false; }, 50);
    r.Write("\nS 1;2;\nI x\r\n");
    ASSERT_TRUE(Spin([&] { return r.rec.lines.size() == 4; }));
    EXPECT_EQ(r.rec.lines, (std::vector<std::string>{"O*V Welcome", "OK", "S 1;2;", "I x"}));
    r.transport.SendLine("n Tessil");
    // 10 bytes are "n Tessil" followed by CR LF.
    ASSERT_TRUE(Spin([&] { return r.peer->bytesAvailable() >= 10; }));
    EXPECT_EQ(r.peer->readAll(), QByteArray("n Tessil\r\n"));
}

TEST(QtLineTransport, ServerGoingAwayMidLineIsReported) {
    TransportRig r;
    // The fragment has no line end, so it must never be handed out as a line when the peer closes.
    r.Write("S 123;36000");  // a reply cut off
    r.peer->close();
    ASSERT_TRUE(Spin([&] { return r.rec.disconnected == 1; }));
    EXPECT_TRUE(r.rec.lines.empty());
    EXPECT_FALSE(r.transport.IsConnected());
}

TEST(QtLineTransport, EndlessLineEndsTheConnection) {
    TransportRig r;
    // More than kMaxLine bytes with no line end make the transport drop the connection with code
    // -2, and no line is handed out.
    r.Write(QByteArray(QtLineTransport::kMaxLine + 100, 'x'));
    ASSERT_TRUE(Spin([&] { return r.rec.disconnected == 1; }));
    EXPECT_EQ(r.rec.lastCode, -2);
    EXPECT_TRUE(r.rec.lines.empty());
}

TEST(QtLineTransport, RefusedAndOwnCloseReportedAsTheyShould) {
    App();
    Recorder rec;
    QtLineTransport t;
    t.SetListener(&rec);
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    // Closing the probe leaves a port nothing listens on, so the connect must fail with a
    // non-empty error text.
    probe.close();  // nothing listens there now
    t.Connect("127.0.0.1", port);
    ASSERT_TRUE(Spin([&] { return rec.disconnected == 1; }));
    EXPECT_FALSE(rec.lastError.empty());

    TransportRig r;
    // Events run for 100 ms after the client's own disconnect, and the listener must get no
    // disconnect call.
    r.transport.Disconnect();
    Spin([&] { return false; }, 100);
    EXPECT_EQ(r.rec.disconnected, 0);
    EXPECT_FALSE(r.transport.IsConnected());
}

}  // namespace
}  // namespace orv::test
