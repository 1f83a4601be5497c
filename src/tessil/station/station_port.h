// The I/O the station component needs, injected so that the state machine runs without a serial port or a
// running event loop: a port that opens, sends and drives the modem lines, and a one-shot timer.
#pragma once
#include <functional>
#include <string>

#include "tessil/link/bytes.h"

namespace orv {

class StationPort {
public:
    virtual ~StationPort() = default;
    // Opens the device at the given speed (8 data bits, no parity, one stop bit). Throws ComError on failure.
    virtual void Open(const std::string& device, uint32_t baud) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Send(const Bytes& data) = 0;
    virtual void SetDTR(bool on) = 0;
    virtual void SetRTS(bool on) = 0;
};

class StationTimer {
public:
    virtual ~StationTimer() = default;
    // Calls fn once after ms milliseconds on the component's thread.
    virtual void After(int ms, std::function<void()> fn) = 0;
};

}  // namespace orv
