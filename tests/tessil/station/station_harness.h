// Test harness: a station component wired to the simulated master through queues (no re-entrant delivery),
// with a fake timer whose waits the test can see and run.
#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "sim_station.h"
#include "tessil/card/card_image_builder.h"
#include "tessil/link/com_error.h"
#include "tessil/station/sportident_data.h"

namespace orv::test {

class FakePort : public StationPort {
public:
    void Open(const std::string& device, uint32_t baud) override {
        if (failOpen) throw ComError("COMPORT : cannot open " + device + "\rno such device");
        open = true;
        this->baud = baud;
    }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    void Send(const Bytes& data) override { sent.push_back(data); }
    void SetDTR(bool on) override { dtr = on; }
    void SetRTS(bool on) override { rts = on; }

    bool open = false, failOpen = false, dtr = false, rts = false;
    uint32_t baud = 0;
    std::vector<Bytes> sent;   // every Send, in order
    size_t delivered = 0;      // how many of sent reached the station simulator
};

class FakeTimer : public StationTimer {
public:
    void After(int ms, std::function<void()> fn) override {
        waits.push_back(ms);
        pending.push_back(std::move(fn));
    }
    bool RunOne() {
        if (pending.empty()) return false;
        auto fn = std::move(pending.front());
        pending.pop_front();
        fn();
        return true;
    }
    std::vector<int> waits;
    std::deque<std::function<void()>> pending;
};

// A station component talking to a SimStation.
struct Rig {
    explicit Rig(SimConfig cfg)
        : sim(cfg, [this](const Bytes& b) { toHost.push_back(b); }), station(port, timer) {
        station.ComPort = "/dev/ttyTEST";
        station.OnSICardData = [this](const TSIKaart& c) { cards.push_back(c); };
        station.OnChangeState = [this](TReadStatus s) { states.push_back(s); };
        station.OnSIPunch = [this](const TPunchOut& p, bool ext) { punches.push_back({p, ext}); };
        station.OnStationInfo = [this](const TStationInfo& i) { infos.push_back(i); };
        station.OnBSMSysData = [this](const TBSMSystemData& d) {
            bsm.push_back(d);
            station.ReadSystemInfo(d.ModelNibble < 7 ? 1 : 0);
        };
        station.OnChangeMode = [this](uint8_t m) {
            modes.push_back(m);
            station.ReadBSMSysData();
        };
        station.SetActive(true);
    }

    // Moves bytes both ways and runs timers until everything is quiet.
    void Pump(int limit = 10000) {
        for (int i = 0; i < limit; ++i) {
            if (port.delivered < port.sent.size()) {
                if (beforeSim) beforeSim();
                sim.Receive(port.sent[port.delivered++]);
            } else if (!toHost.empty()) {
                Bytes chunk = toHost.front();
                toHost.pop_front();
                if (filter) filter(chunk);
                received.push_back(chunk);
                station.OnChunk(chunk);
            } else if (!timer.RunOne()) {
                return;
            }
        }
        ADD_FAILURE() << "rig did not settle";
    }

    // Inserts a card built from content and reads it to the end.
    void Read(const CardContent& content) {
        sim.InsertCard(BuildCardImage(content));
        Pump();
    }

    FakePort port;
    FakeTimer timer;
    std::deque<Bytes> toHost;
    SimStation sim;
    TSportIdentData station;
    std::function<void(Bytes&)> filter;  // may change a chunk on its way to the station
    std::function<void()> beforeSim;    // runs before each command reaches the simulator
    std::vector<Bytes> received;  // every chunk the station was given, in order
    std::vector<TSIKaart> cards;
    std::vector<TReadStatus> states;
    std::vector<std::pair<TPunchOut, bool>> punches;
    std::vector<TStationInfo> infos;
    std::vector<TBSMSystemData> bsm;
    std::vector<uint8_t> modes;
};

inline TSIPunch P(uint16_t code, int32_t t) {
    TSIPunch p;
    p.Code = code;
    p.Time = t;
    return p;
}

inline CardContent MakeCard(int kind, int32_t number, int punches) {
    CardContent s;
    s.kind = kind;
    s.number = number;
    s.start = P(0, 36000);
    s.finish = P(0, 36000 + 60 * (punches + 1));
    for (int i = 0; i < punches; ++i) s.punches.push_back(P(uint16_t(31 + i % 200), 36000 + 60 * (i + 1)));
    return s;
}

}  // namespace orv::test
