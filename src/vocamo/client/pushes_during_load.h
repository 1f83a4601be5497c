// PushesDuringLoad: a board window's notifications that came while its load was under way. The
// load's reply may have been made before those results were stored (and a window still opening
// has nothing to apply them to yet), so they are applied again to what the load brings.
#pragma once
#include <utility>
#include <vector>

#include "vocamo/client/push_messages.h"

namespace orv {

class PushesDuringLoad {
public:
    void Begin() { loading_ = true; }
    bool Loading() const { return loading_; }
    // Keeps the notification when a load is under way.
    void Note(const PushMessage& push) {
        if (loading_) held_.push_back(push);
    }
    // The load came back: what was kept, to be applied again (the caller does so when the load
    // succeeded).
    std::vector<PushMessage> End() {
        loading_ = false;
        return std::exchange(held_, {});
    }

private:
    bool loading_ = false;
    std::vector<PushMessage> held_;
};

}  // namespace orv
