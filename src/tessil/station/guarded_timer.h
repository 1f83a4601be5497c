// A one-shot timer whose callbacks never run once their owner is gone: the owner keeps a
// GuardedTimer as a member over the injected timer and arms every wait through it. A callback
// that comes due after the owner's end is dropped, so it cannot reach a destroyed object; the
// same guard serves callbacks the owner hands elsewhere.
#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "tessil/station/station_port.h"

namespace orv {

class GuardedTimer {
public:
    explicit GuardedTimer(StationTimer& timer) : timer_(timer) {}
    GuardedTimer(const GuardedTimer&) = delete;
    GuardedTimer& operator=(const GuardedTimer&) = delete;

    // fn made to do nothing once this timer is gone, for a callback handed to someone else
    // that may call it later (a question to the operator).
    template <class Fn>
    auto Guard(Fn fn) const {
        return [life = std::weak_ptr<const char>(life_), fn = std::move(fn)](auto&&... args) {
            if (!life.expired()) fn(std::forward<decltype(args)>(args)...);
        };
    }

    // Calls fn once after ms milliseconds, unless this timer is gone by then.
    void After(int ms, std::function<void()> fn) { timer_.After(ms, Guard(std::move(fn))); }

private:
    StationTimer& timer_;
    std::shared_ptr<const char> life_ = std::make_shared<const char>('\0');
};

}  // namespace orv
