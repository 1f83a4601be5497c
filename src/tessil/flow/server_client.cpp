// ServerClient: greeting, registration, readout queue and reply matching.
#include "tessil/flow/server_client.h"

#include <algorithm>
#include <cctype>

namespace orv {

namespace {

// A line from the server as it may appear in the log: printable and not too long.
std::string Shown(const std::string& line) {
    std::string s = line.substr(0, 80);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return s;
}

// The server's answer when the secretariat held the database too long: nothing stored, ask again.
bool IsBusyReply(const std::string& line) { return line.rfind("E \"Database busy\"", 0) == 0; }

}  // namespace

ServerClient::ServerClient(AsyncLineTransport& transport, StationTimer& timer, int replyMs)
    : transport_(transport), timer_(timer), replyMs_(replyMs) {
    transport_.SetListener(this);
}

ServerClient::~ServerClient() {
    transport_.SetListener(nullptr);
}

void ServerClient::SetServer(const std::string& host, int port) {
    host_ = host;
    port_ = port;
}

void ServerClient::Connect() {
    testMode_ = false;
    wanted_ = true;
    if (transport_.IsConnected() || connecting_) return;
    connecting_ = true;
    transport_.Connect(host_, port_);
}

void ServerClient::Disconnect() {
    wanted_ = false;
    if (!transport_.IsConnected() && !connecting_) return;
    transport_.Disconnect();
    Closed(false, "Disconnected");
}

void ServerClient::TestConnection(const std::string& host, int port) {
    if (transport_.IsConnected() || connecting_) {
        transport_.Disconnect();
        Closed(false, "Disconnected");
    }
    SetServer(host, port);
    testMode_ = true;
    connecting_ = true;
    transport_.Connect(host_, port_);
}

void ServerClient::RequestEventInfo() {
    if (registered_) Send("i 0", Expect::EventInfo);
}

void ServerClient::Submit(PendingReadout readout) {
    queue_.push_back(std::move(readout));
    wanted_ = true;
    if (!transport_.IsConnected() && !connecting_) {
        connecting_ = true;
        testMode_ = false;
        transport_.Connect(host_, port_);
    }
    SendWaiting();
    Changed();
}

// ---------------------------------------------------------------- sending

void ServerClient::Send(const std::string& line, Expect what) {
    const bool wasIdle = expect_.empty();
    expect_.push_back(what);
    transport_.SendLine(line);
    if (wasIdle) ArmReplyWait();
}

void ServerClient::SendWaiting() {
    if (!registered_ || !transport_.IsConnected()) return;
    while (sent_ < queue_.size() &&
           std::count(expect_.begin(), expect_.end(), Expect::Readout) < kMaxInFlight) {
        Send(queue_[sent_].line, Expect::Readout);
        ++sent_;
    }
}

// The awaited reply: after the reply time a missing reply is logged; after a longer wait the connection is
// given up and everything unanswered goes out again on the next one.
void ServerClient::ArmReplyWait() {
    const uint64_t token = ++waitToken_;
    if (expect_.empty()) return;
    timer_.After(replyMs_, [this, token] {
        if (token != waitToken_ || expect_.empty()) return;
        if (expect_.front() == Expect::Readout && !queue_.empty())
            Log("No reply from server for card " + std::to_string(queue_.front().card));
        else
            Log("No reply from server");
        timer_.After(GiveUpMs(), [this, token] {
            if (token != waitToken_ || expect_.empty()) return;
            Drop("Server does not answer, connecting again");
        });
    });
}

void ServerClient::Drop(const std::string& why) {
    Log(why);
    transport_.Disconnect();
    Closed(true, "Disconnected");
}

void ServerClient::EndTest(const std::string& text) {
    testMode_ = false;
    wanted_ = false;
    if (events.testResult) events.testResult(text);
    if (transport_.IsConnected() || connecting_) {
        transport_.Disconnect();
        Closed(false, "");
    }
}

void ServerClient::Closed(bool reconnect, const std::string& logLine) {
    connecting_ = false;
    registered_ = false;
    greeting_ = 0;
    expect_.clear();
    ++waitToken_;
    sent_ = 0;
    if (!logLine.empty()) Log(logLine);
    Changed();
    if (reconnect) ScheduleReconnect();
}

// ---------------------------------------------------------------- receiving

void ServerClient::OnConnected() {
    connecting_ = false;
    lastFailure_.clear();
    greeting_ = 0;
    Log("Connected");
    Changed();
    // A server that never greets (hung, or another service on the port) is given up like one that does not
    // answer. Anything sent or a close changes the token and ends this wait.
    const uint64_t token = ++waitToken_;
    timer_.After(GiveUpMs(), [this, token] {
        if (token != waitToken_ || greeting_ != 0 || !transport_.IsConnected()) return;
        if (testMode_) {
            EndTest("No Connection to result service!");
            return;
        }
        Drop("No greeting from server, connecting again");
    });
}

void ServerClient::OnLine(const std::string& line) {
    if (line.size() > kMaxLine) {
        Drop("Wrong data from server (line too long)");
        return;
    }
    if (line == "ERR") {
        Log("ERROR!::0!");
        if (events.errorReply) events.errorReply();
        if (!expect_.empty()) {
            const Expect what = expect_.front();
            expect_.pop_front();
            ArmReplyWait();
            Reply(what, line);
        }
        return;
    }
    if (line == kServerFullLine) {
        // The server closes the connection after this; waiting readouts try again later.
        serverFull_ = true;
        Log("server full: " + host_ + ":" + std::to_string(port_) + " has no free client place");
        Changed();
        if (testMode_) EndTest("server full (" + host_ + ":" + std::to_string(port_) + ")");
        return;
    }
    if (line.rfind("O*V", 0) == 0) {
        serverFull_ = false;
        greeting_ = 1;
        Send(testMode_ ? "n Tessil_Check" : "n Tessil", Expect::Name);
        return;
    }
    if (line == "OK") {
        if (expect_.empty()) return;
        const Expect what = expect_.front();
        if (what == Expect::Readout) {
            // Not an answer to a readout: it is sent again on a fresh connection.
            Drop("Wrong data from server");
            return;
        }
        expect_.pop_front();
        ArmReplyWait();
        RegistrationStep(what);
        return;
    }
    if (line.size() < 3 || line[1] != ' ' || !std::isalpha(static_cast<unsigned char>(line[0]))) {
        if (line == "QUIT") Log("Server closed the connection");
        else if (!line.empty()) Log("Unexpected line from server: " + Shown(line));
        return;
    }
    const char letter = line[0];
    if (letter == 'Z') return;  // notifications are for the speaker clients
    if (letter != 'E' && letter != 'I' && letter != 'S') {
        Log("Unexpected line from server: " + Shown(line));
        return;
    }
    if (letter == 'E') {
        Log("ERROR!" + line.substr(1));
        if (events.errorReply) events.errorReply();
    }
    if (expect_.empty()) {
        Log("Wrong data from server");
        return;
    }
    const Expect what = expect_.front();
    expect_.pop_front();
    ArmReplyWait();
    Reply(what, line);
}

void ServerClient::RegistrationStep(Expect done) {
    switch (done) {
        case Expect::Name:
            greeting_ = 2;
            Send("i 0", Expect::EventInfo);
            break;
        case Expect::EventInfo:
            Send("si", Expect::Si);
            break;
        case Expect::Si:
            registered_ = true;
            SendWaiting();
            Changed();
            break;
        case Expect::Readout:
            break;
    }
}

void ServerClient::Reply(Expect what, const std::string& line) {
    const char letter = line == "ERR" ? '!' : line[0];
    switch (what) {
        case Expect::Readout:
            ReadoutReply(line);
            return;
        case Expect::EventInfo:
            if (letter == 'I') {
                event_ = ParseEventInfo(std::string_view(line).substr(2));
                hasEvent_ = true;
                if (events.eventInfo) events.eventInfo(event_);
                if (testMode_) {
                    EndTest(event_.title.empty() ? "No Connection to result service!"
                                                 : "Connection OK, event:\n" + event_.title);
                    return;
                }
                Log(event_.title);
                Changed();
            } else if (testMode_) {
                EndTest("No Connection to result service!");
                return;
            }
            // A station also works without the event information: register anyway.
            if (!registered_) RegistrationStep(Expect::EventInfo);
            return;
        case Expect::Name:
        case Expect::Si:
            // An old server refusing the name or the station flag: go on as if it had agreed.
            RegistrationStep(what);
            return;
    }
}

void ServerClient::ReadoutReply(const std::string& line) {
    if (queue_.empty() || sent_ == 0) {
        Log("Wrong data from server");
        return;
    }
    const PendingReadout head = queue_.front();
    if (IsBusyReply(line)) {
        // Nothing was stored: the server asks for the readout again.
        Drop("Database busy: card " + std::to_string(head.card) + " is sent again");
        return;
    }
    if (line[0] != 'S' && line[0] != 'E' && line != "ERR") {
        Drop("Wrong data from server");
        return;
    }
    if (line[0] == 'S') {
        auto reply = ParseReadoutReply(std::string_view(line).substr(2), event_.fractionDigits);
        if (!reply || reply->record.CardNumber != head.card) {
            // The answer is not this readout's: send it again on a fresh connection.
            Drop("Wrong data from server");
            return;
        }
        queue_.pop_front();
        --sent_;
        if (events.answered) events.answered(head, *reply);
    } else {
        queue_.pop_front();
        --sent_;
        if (events.refused) events.refused(head, line == "ERR" ? std::string("ERR") : line.substr(2));
    }
    SendWaiting();
    Changed();
}

void ServerClient::OnDisconnected(int errorCode, const std::string& error) {
    if (connecting_) {
        const std::string text =
            "Connection failed, error #" + std::to_string(errorCode) + (error.empty() ? "" : " (" + error + ")");
        // Attempts every few seconds: the same failure is logged once.
        const bool repeated = text == lastFailure_;
        lastFailure_ = text;
        if (testMode_) {
            Log("TCP Err:" + error);
            Closed(false, text);
            EndTest("No Connection to result service!");
            return;
        }
        Closed(true, repeated ? std::string() : text);
    } else {
        Closed(true, error.empty() ? std::string("Disconnected") : "Disconnected: " + error);
    }
}

void ServerClient::ScheduleReconnect() {
    if (!wanted_ || queue_.empty() || reconnectArmed_) return;
    reconnectArmed_ = true;
    timer_.After(kReconnectMs, [this] {
        reconnectArmed_ = false;
        if (!wanted_ || queue_.empty() || transport_.IsConnected() || connecting_) return;
        connecting_ = true;
        transport_.Connect(host_, port_);
    });
}

}  // namespace orv
