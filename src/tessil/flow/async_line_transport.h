// The TCP line connection the server client talks through, injected so that the client's logic runs without a
// socket (tests drive it with a fake). The transport reports back through its listener on the client's thread.
#pragma once
#include <string>

namespace orv {

class AsyncLineListener {
public:
    virtual ~AsyncLineListener() = default;
    virtual void OnConnected() = 0;
    // One received line without its line end (CR LF or LF).
    virtual void OnLine(const std::string& line) = 0;
    // The connection closed from the other side or could not be made; error is the socket's text (empty for an
    // orderly close). Not reported after the client's own Disconnect.
    virtual void OnDisconnected(int errorCode, const std::string& error) = 0;
};

class AsyncLineTransport {
public:
    virtual ~AsyncLineTransport() = default;
    virtual void SetListener(AsyncLineListener* listener) = 0;
    // Starts connecting and returns at once; OnConnected or OnDisconnected follows.
    virtual void Connect(const std::string& host, int port) = 0;
    // Closes the connection or stops connecting; nothing is reported for it.
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // Sends one line; the transport adds CR LF.
    virtual void SendLine(const std::string& line) = 0;
};

}  // namespace orv
