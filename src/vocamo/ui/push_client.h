// The push connection: a second TCP connection, event-driven on the user-interface thread.
// Received data is cut at line ends; the greeting is answered "push"; each "Z" line becomes a
// message for the result windows. A connection that drops is reopened by itself every few
// seconds, and once it is back the windows are told to reload (finishers may have been missed);
// the same after the server turned it away for being full.
#pragma once
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include "vocamo/client/push_messages.h"

namespace orv {

class PushClient : public QObject {
    Q_OBJECT
public:
    explicit PushClient(QObject* parent = nullptr);
    // The language of the log lines (0 Estonian, 1 English).
    void SetLanguage(int language) { language_ = language; }
    void Start(const QString& host, quint16 port);
    // Says "quit" and closes; no reopening afterwards.
    void Stop();
    bool Registered() const { return registered_; }
    void SetRetryMs(int ms) { retry_.setInterval(ms); }
    qintptr Descriptor() const { return socket_.socketDescriptor(); }

signals:
    void message(int kind, int number, int time, int status);
    // The connection dropped and is registered again: reload what is shown.
    void reopened();
    // The server answered "push": pushing tells whether notifications will come at all.
    void registeredWith(bool pushing);
    // The server turned the connection away (all its client places taken); it is tried again.
    void serverFull();
    void logLine(const QString& line);

private:
    void OnReadyRead();
    void OnDisconnected();
    void Open();

    QTcpSocket socket_;
    QTimer retry_;
    LineBuffer splitter_;
    QString host_;
    quint16 port_ = 0;
    bool wanted_ = false;
    bool registered_ = false;
    bool dropped_ = false;
    int language_ = 0;
};

}  // namespace orv
