// Qt glue of the station component.
#include "tessil/station/qt/qt_station_io.h"

#include <QTimer>

namespace orv {

// The line is fixed at 8 data bits, no parity and one stop bit, with raw receive and a 1024-byte
// input queue. Every setting is written before port_.Open, which uses them.
void QtStationPort::Open(const std::string& device, uint32_t baud) {
    auto& s = port_.Settings();
    s.port = device;
    s.baud = baud;
    s.dataBits = 8;
    s.parity = QSerialPort::NoParity;
    s.stopBits = QSerialPort::OneStop;
    s.queueIn = 1024;
    s.receiveMode = ReceiveMode::Raw;
    s.terminator = {13};
    port_.Open();
}

// QPointer turns null once the context object is destroyed, and then fn is dropped. Qt also drops
// a pending single shot whose context dies before it fires.
void QtStationTimer::After(int ms, std::function<void()> fn) {
    if (!context_) return;
    QTimer::singleShot(ms, context_.data(), std::move(fn));
}

}  // namespace orv
