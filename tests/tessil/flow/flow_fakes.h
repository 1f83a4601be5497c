// Test doubles of the flow's I/O: a line transport the test answers by hand and a timer on a virtual clock.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tessil/flow/async_line_transport.h"
#include "tessil/station/station_port.h"

namespace orv::test {

class FakeTransport : public AsyncLineTransport {
public:
    void SetListener(AsyncLineListener* l) override { listener = l; }
    void Connect(const std::string& h, int p) override {
        ++connects;
        host = h;
        port = p;
        connecting = true;
    }
    void Disconnect() override {
        connected = false;
        connecting = false;
        ++disconnects;
    }
    bool IsConnected() const override { return connected; }
    void SendLine(const std::string& line) override { sent.push_back(line); }

    // The server side.
    void Accept(bool greet = true) {
        connected = true;
        connecting = false;
        listener->OnConnected();
        if (greet) listener->OnLine("O*V Welcome to ResultService");
    }
    void Refuse() {
        connecting = false;
        listener->OnDisconnected(1, "Connection refused");
    }
    void Close() {
        connected = false;
        listener->OnDisconnected(1, "The remote host closed the connection");
    }
    void Line(const std::string& line) { listener->OnLine(line); }
    // Accepts and answers the registration: "n" → OK, "i 0" → I, "si" → OK.
    void Register(const std::string& info = "I 1;2026-06-05;Forest;Spring Cup;36000;1;I;") {
        Accept();
        Line("OK");
        Line(info);
        Line("OK");
    }
    // Lines sent that start with prefix.
    std::vector<std::string> SentWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }

    AsyncLineListener* listener = nullptr;
    bool connected = false, connecting = false;
    int connects = 0, disconnects = 0;
    std::string host;
    int port = 0;
    std::vector<std::string> sent;
};

// Callbacks run when the virtual time passes their due time.
class VirtualTimer : public StationTimer {
public:
    void After(int ms, std::function<void()> fn) override { due.push_back({now + ms, seq++, std::move(fn)}); }
    void Advance(int ms) {
        const long long until = now + ms;
        for (;;) {
            auto it = std::min_element(due.begin(), due.end(), [](const Item& a, const Item& b) {
                return a.at != b.at ? a.at < b.at : a.seq < b.seq;
            });
            if (it == due.end() || it->at > until) break;
            now = it->at;
            auto fn = std::move(it->fn);
            due.erase(it);
            fn();
        }
        now = until;
    }
    struct Item {
        long long at;
        long long seq;
        std::function<void()> fn;
    };
    long long now = 0, seq = 0;
    std::vector<Item> due;
};

}  // namespace orv::test
