// QtLineTransport on QTcpSocket.
#include "tessil/flow/qt/qt_line_transport.h"


namespace orv {

// No overview comment here, because this file's first line of code has no number. The transport
// starts with reported_ set, so Lost reports nothing until Connect arms it.
QtLineTransport::QtLineTransport(QObject* parent) : QObject(parent) {}

// Signals are cut and the listener cleared before abort, so nothing the aborting socket emits
// reaches a lambda or listener of this dying object. The socket is deleted at once rather than
// with deleteLater because its parent is this object.
QtLineTransport::~QtLineTransport() {
    listener_ = nullptr;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        delete socket_.data();
    }
}

void QtLineTransport::Connect(const std::string& host, int port) {
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
    }
    // Each Connect takes a new generation that its lambdas capture. Queued signals of an earlier
    // socket, which may still be alive until deleteLater runs, compare unequal and are dropped.
    const quint64 gen = ++generation_;
    // Arms Lost to report this socket's end exactly once.
    reported_ = false;
    buffer_.clear();
    socket_ = new QTcpSocket(this);
    QTcpSocket* s = socket_.data();
    connect(s, &QTcpSocket::connected, this, [this, gen] {
        if (gen != generation_) return;
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (listener_) listener_->OnConnected();
    });
    connect(s, &QTcpSocket::readyRead, this, [this, gen] {
        if (gen == generation_) ReadLines();
    });
    connect(s, &QTcpSocket::errorOccurred, this, [this, gen](QAbstractSocket::SocketError e) {
        if (gen != generation_ || !socket_) return;
        Lost(static_cast<int>(e), socket_->errorString().toStdString());
    });
    connect(s, &QTcpSocket::disconnected, this, [this, gen] {
        if (gen == generation_) Lost(0, "");
    });
    s->connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
}

void QtLineTransport::Disconnect() {
    // The generation is bumped and reported_ is set, so no error or disconnected signal of this
    // socket reaches the listener: a disconnect the caller asked for is not reported.
    ++generation_;
    reported_ = true;
    if (!socket_) return;
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_.clear();
}

bool QtLineTransport::IsConnected() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void QtLineTransport::SendLine(const std::string& line) {
    if (!IsConnected()) return;
    QByteArray bytes(line.data(), static_cast<qsizetype>(line.size()));
    bytes.append("\r\n");
    socket_->write(bytes);
}

void QtLineTransport::ReadLines() {
    const quint64 gen = generation_;
    // Bytes after the last LF stay in buffer_ for the next readyRead. Example: "AB\r\nC" gives the
    // line "AB" and keeps "C".
    buffer_.append(socket_->readAll());
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = buffer_.indexOf('\n', start);
        if (nl < 0) break;
        qsizetype end = nl;
        if (end > start && buffer_[end - 1] == '\r') --end;
        const std::string line(buffer_.constData() + start, static_cast<size_t>(end - start));
        start = nl + 1;
        if (listener_) listener_->OnLine(line);
        // The listener may have called Disconnect or Connect, which clears or replaces the socket
        // and buffer. Returning here leaves the old connection's remaining bytes unprocessed.
        if (gen != generation_ || !socket_) return;  // the listener closed or replaced the connection
    }
    buffer_.remove(0, start);
    // Only the unterminated tail counts against kMaxLine: more than 65536 bytes without an LF end
    // the connection with code -2.
    if (buffer_.size() > kMaxLine) Lost(-2, "line from server too long");
}

void QtLineTransport::Lost(int code, const std::string& text) {
    // A socket's end can arrive as both errorOccurred and disconnected. Only the first one is
    // reported.
    if (reported_) return;
    reported_ = true;
    ++generation_;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_.clear();
    }
    if (listener_) listener_->OnDisconnected(code, text);
}

}  // namespace orv
