// The station component's port and timer on Qt: the serial port adapter and single-shot timers on the GUI thread.
#pragma once
#include <QObject>
#include <QPointer>

#include "tessil/link/qt/com_port.h"
#include "tessil/station/station_port.h"

namespace orv {

class QtStationPort final : public StationPort {
public:
    explicit QtStationPort(ComPort& port) : port_(port) {}
    void Open(const std::string& device, uint32_t baud) override;
    void Close() override { port_.Close(); }
    bool IsOpen() const override { return port_.IsOpen(); }
    void Send(const Bytes& data) override { port_.Send(data); }
    void SetDTR(bool on) override { port_.SetDTR(on); }
    void SetRTS(bool on) override { port_.SetRTS(on); }

private:
    ComPort& port_;
};

class QtStationTimer final : public StationTimer {
public:
    explicit QtStationTimer(QObject* context) : context_(context) {}
    void After(int ms, std::function<void()> fn) override;

private:
    QPointer<QObject> context_;
};

}  // namespace orv
