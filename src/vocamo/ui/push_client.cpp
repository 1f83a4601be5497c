// Push connection with reopening.
#include "vocamo/ui/push_client.h"

#include "common/keep_alive.h"
#include "vocamo/ui/speaker_texts.h"

namespace orv {

// The retry timer is single-shot at 3000 ms by default and only calls Open, which checks wanted_
// and the socket state itself, so a tick that comes after Stop opens nothing.
PushClient::PushClient(QObject* parent) : QObject(parent) {
    retry_.setInterval(3000);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &PushClient::Open);
    // Only the server speaks on this connection: without probes a server that went away while the
    // network was down would never be noticed, and no notification would come again.
    connect(&socket_, &QTcpSocket::connected, this, [this] {
        // KeepAliveTimes{} takes the default probe times. A non-empty result is the reason the
        // options were refused; it is logged with a "Push: " prefix, and the connection stays open
        // either way.
        const std::string refused = SetKeepAlive(static_cast<int>(socket_.socketDescriptor()), KeepAliveTimes{});
        if (!refused.empty()) emit logLine(QString::fromStdString("Push: " + refused));
    });
    connect(&socket_, &QTcpSocket::readyRead, this, &PushClient::OnReadyRead);
    connect(&socket_, &QTcpSocket::disconnected, this, &PushClient::OnDisconnected);
    // A connect attempt that fails only reports an error, so this path is how it reaches the
    // retry. Errors on a connected socket are left to the disconnected signal.
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (socket_.state() != QAbstractSocket::ConnectedState) OnDisconnected();
    });
}

void PushClient::Start(const QString& host, quint16 port) {
    // Stop clears wanted_ before it aborts the old socket, so the disconnect that abort causes
    // does not start a retry.
    Stop();
    host_ = host;
    port_ = port;
    wanted_ = true;
    // A fresh start is not a reopening, so the first registration does not emit reopened.
    dropped_ = false;
    Open();
}

void PushClient::Open() {
    // A retry tick is ignored while a connection is already connecting or open.
    if (!wanted_ || socket_.state() != QAbstractSocket::UnconnectedState) return;
    // A fresh buffer keeps a partial line from the old connection from being glued to the new
    // greeting.
    splitter_ = LineBuffer();
    socket_.connectToHost(host_, port_);
}

void PushClient::Stop() {
    wanted_ = false;
    retry_.stop();
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        // "quit" is written only on an open connection and is flushed first, because abort
        // discards unwritten data.
        socket_.write("quit\r\n");
        socket_.flush();
    }
    socket_.abort();
    registered_ = false;
}

void PushClient::OnDisconnected() {
    // Only a connection that had registered counts as a drop. A failed connect attempt is simply
    // retried without a log line or a later reload.
    const bool was = registered_;
    registered_ = false;
    if (!wanted_) return;
    if (was) {
        dropped_ = true;
        emit logLine(TextsFor(language_).pushLost);
    }
    // Both errorOccurred and disconnected can reach this method, and a running timer is not
    // restarted.
    if (!retry_.isActive()) retry_.start();
}

void PushClient::OnReadyRead() {
    // An incomplete tail stays in the splitter until its line end arrives in a later read.
    splitter_.Feed(socket_.readAll().toStdString());
    std::string line;
    while (splitter_.Next(line)) {
        emit logLine(QString::fromStdString(line));
        const PushLineReading p = ReadPushLine(line);
        if (p.serverFull) {
            // The server closes the connection; it is opened again, and what came meanwhile is
            // loaded once it gets through.
            dropped_ = true;
            emit logLine(QString("Push: %1, trying again").arg(kServerFullText));
            emit serverFull();
            continue;
        }
        // Only the first registration line on each connection counts; registered_ is reset
        // whenever the connection ends.
        if (p.registered && !registered_) {
            registered_ = true;
            emit registeredWith(!p.pushOff);
            if (dropped_) {
                dropped_ = false;
                emit logLine(TextsFor(language_).pushBack);
                emit reopened();
            }
            continue;
        }
        // One line can both ask for the "push" answer and carry a message, so neither check ends
        // the loop iteration.
        if (p.answerPush) socket_.write("push\r\n");
        if (p.message) emit message(p.message->kind, p.message->number, p.message->time, p.message->status);
    }
}

}  // namespace orv
