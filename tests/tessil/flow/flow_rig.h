// A readout flow working in a temporary folder over the fake server line and the virtual
// timer, with the lines it logs kept. A test sets any further observer before Open.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "flow_fakes.h"
#include "text_dir.h"
#include "tessil/flow/readout_flow.h"

namespace orv::test {

struct ReadoutFlowRig {
    ReadoutFlowRig(const TextDir& dir, const LocalDateTime& now, FlowSettings s = {}) : clock(now) {
        s.workDir = dir.Path();
        flow = std::make_unique<ReadoutFlow>(s, transport, timer, clock);
        flow->observer.log = [this](const std::string& l) { log.push_back(l); };
    }
    // Opens the flow with the server line registered, as a station at work has it.
    void OpenRegistered() {
        flow->Open();
        transport.Register();
    }
    bool Logged(const std::string& text) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    int Count(const std::string& text) const { return static_cast<int>(std::count(log.begin(), log.end(), text)); }

    FakeTransport transport;
    VirtualTimer timer;
    FixedClock clock;
    std::unique_ptr<ReadoutFlow> flow;
    std::vector<std::string> log;
};

}  // namespace orv::test
