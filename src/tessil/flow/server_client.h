// ServerClient (TdmTCP's role): Tessil's connection to the data server. Registers the station ("n Tessil",
// "i 0", "si"), keeps the event information, sends the readouts it is given in order and matches each reply to
// its readout. A readout stays with the client until the server has answered it ("S" for its card, "E" or "ERR",
// but not "E" for a busy database); while readouts wait the client reconnects by itself and sends them again after
// a connection was lost, a reply never came, a reply named another card or was of another kind, or the database
// was busy. The test mode only registers as "Tessil_Check", reads the event
// information and disconnects.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "tessil/flow/async_line_transport.h"
#include "tessil/flow/readout_protocol.h"
#include "tessil/station/guarded_timer.h"
#include "tessil/station/station_port.h"

namespace orv {

// What the data server sends instead of its greeting when it holds its maximum of clients.
inline constexpr const char* kServerFullLine = "Sorry, too many clients";

// A readout waiting for its answer: its outbox id, card number and the line sent.
struct PendingReadout {
    uint64_t id = 0;
    int32_t card = 0;
    std::string line;
};

class ServerClient final : public AsyncLineListener {
public:
    static constexpr int kReconnectMs = 3000;   // pause between connection attempts while readouts wait
    static constexpr int kMaxInFlight = 8;      // readouts sent ahead of their replies
    static constexpr size_t kMaxLine = 65536;   // longer lines from the server drop the connection

    struct Events {
        std::function<void(const std::string&)> log;              // a log line
        std::function<void(const EventInfo&)> eventInfo;          // "I" received
        std::function<void(const PendingReadout&, const ResultReply&)> answered;  // "S" for the readout
        std::function<void(const PendingReadout&, const std::string&)> refused;   // "E"/"ERR" for the readout
        std::function<void()> errorReply;                         // any "E"/"ERR" (the error sound)
        std::function<void(const std::string&)> testResult;       // outcome of TestConnection
        std::function<void()> stateChanged;                       // connection, registration or queue changed
    };

    // replyMs: the reply wait (ReadTime); after it a missing reply is logged, after a longer wait the connection
    // is dropped and the readouts are sent again.
    ServerClient(AsyncLineTransport& transport, StationTimer& timer, int replyMs = 2000);
    ~ServerClient() override;

    Events events;

    void SetServer(const std::string& host, int port);
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    void SetReplyMs(int ms) { replyMs_ = ms; }

    // Starts connecting (nothing when connected or connecting). Leaves the test mode.
    void Connect();
    // Closes the connection and stops reconnecting until Connect or the next readout.
    void Disconnect();
    // Test mode: register as "Tessil_Check", report the event title through testResult, disconnect.
    void TestConnection(const std::string& host, int port);
    // Sends "i 0" when registered.
    void RequestEventInfo();

    // Queues a readout behind those still waiting; it is sent as soon as the station is registered.
    void Submit(PendingReadout readout);

    bool IsConnected() const { return transport_.IsConnected(); }
    bool Registered() const { return registered_; }
    // The server turned the last connection away: all its client places were taken.
    bool ServerFull() const { return serverFull_; }
    int GreetingState() const { return greeting_; }
    bool AwaitingReply() const { return !expect_.empty(); }
    size_t Waiting() const { return queue_.size(); }
    const std::deque<PendingReadout>& Queue() const { return queue_; }
    const EventInfo& Event() const { return event_; }
    bool HasEvent() const { return hasEvent_; }

    // AsyncLineListener
    void OnConnected() override;
    void OnLine(const std::string& line) override;
    void OnDisconnected(int errorCode, const std::string& error) override;

private:
    enum class Expect { Name, EventInfo, Si, Readout };

    void Log(const std::string& s) { if (events.log) events.log(s); }
    void Changed() { if (events.stateChanged) events.stateChanged(); }
    void Send(const std::string& line, Expect what);
    void SendWaiting();
    void Reply(Expect what, const std::string& line);
    void ReadoutReply(const std::string& line);
    void RegistrationStep(Expect done);
    void ArmReplyWait();
    // How long a missing greeting or reply is waited for before the connection is given up.
    int GiveUpMs() const { return std::max(10000, 3 * replyMs_); }
    void Drop(const std::string& why);
    // The connection is gone: reset what belonged to it, log, and reconnect when readouts wait and reconnect.
    void Closed(bool reconnect, const std::string& logLine);
    void EndTest(const std::string& text);
    void ScheduleReconnect();

    AsyncLineTransport& transport_;
    GuardedTimer timer_;  // dropped with this object, its waits with it
    int replyMs_;
    std::string host_ = "127.0.0.1";
    int port_ = 6001;
    bool testMode_ = false;
    bool connecting_ = false;
    bool wanted_ = false;       // reconnect while readouts wait
    bool reconnectArmed_ = false;
    int greeting_ = 0;
    bool registered_ = false;
    bool serverFull_ = false;
    EventInfo event_;
    bool hasEvent_ = false;
    std::deque<Expect> expect_;        // replies owed by the server, in order
    std::deque<PendingReadout> queue_; // unanswered readouts, in reading order
    size_t sent_ = 0;                  // how many of queue_ went out on this connection
    uint64_t waitToken_ = 0;           // changes whenever the awaited reply changes
    std::string lastFailure_;
};

}  // namespace orv
