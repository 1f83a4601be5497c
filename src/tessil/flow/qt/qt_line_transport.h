// QtLineTransport: the server client's line connection on a QTcpSocket. Cuts the received bytes into lines at LF
// (a CR before it is dropped) and sends lines with CR LF. Socket events reach the listener as they come from the
// event loop; Disconnect reports nothing.
#pragma once
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <string>

#include "tessil/flow/async_line_transport.h"

namespace orv {

class QtLineTransport final : public QObject, public AsyncLineTransport {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLine = 65536;

    explicit QtLineTransport(QObject* parent = nullptr);
    ~QtLineTransport() override;

    void SetListener(AsyncLineListener* listener) override { listener_ = listener; }
    void Connect(const std::string& host, int port) override;
    void Disconnect() override;
    bool IsConnected() const override;
    void SendLine(const std::string& line) override;

private:
    void ReadLines();
    void Lost(int code, const std::string& text);

    AsyncLineListener* listener_ = nullptr;
    QPointer<QTcpSocket> socket_;
    QByteArray buffer_;
    quint64 generation_ = 0;
    bool reported_ = true;  // the current socket's end was reported (or there is none)
};

}  // namespace orv
