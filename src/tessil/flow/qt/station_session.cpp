// StationSession wiring.
#include "tessil/flow/qt/station_session.h"

#include <QTimer>

namespace orv {

// Members are built in declaration order, and each one takes references to those built before it.
// The station port wraps the serial port, the station uses that port and the timer, and the flow
// uses the transport and the timer. Destruction runs in reverse, so the flow goes before the
// objects it refers to.
StationSession::StationSession(FlowSettings settings, const Clock& clock, QObject* parent)
    : QObject(parent),
      comPort_(std::make_unique<ComPort>()),
      stationPort_(std::make_unique<QtStationPort>(*comPort_)),
      timer_(std::make_unique<QtStationTimer>(this)),
      station_(std::make_unique<TSportIdentData>(*stationPort_, *timer_)),
      transport_(std::make_unique<QtLineTransport>()),
      flow_(std::make_unique<ReadoutFlow>(std::move(settings), *transport_, *timer_, clock)) {
    comPort_->onReceive = [this](const Bytes& chunk) { station_->OnChunk(chunk); };
    comPort_->onLost = [this](const std::string& error) {
        // Closing the port inside its own error signal is not safe: do it from the event loop.
        QTimer::singleShot(0, this, [this, error] {
            // If the port was closed before the event loop got here, for instance by Stop, the
            // error is not passed on.
            if (comPort_->IsOpen()) flow_->PortLost(error);
        });
    };
    flow_->AttachStation(station_.get());
}

// Callbacks are unhooked first, so a port or station event during member destruction reaches no
// half-destroyed member.
StationSession::~StationSession() {
    flow_->AttachStation(nullptr);
    comPort_->onReceive = nullptr;
    comPort_->onLost = nullptr;
}

void StationSession::Start(const std::string& device, bool highSpeed) {
    flow_->Open();
    // With no device the flow runs with the server only, and no port is opened.
    if (device.empty()) return;
    station_->ComPort = device;
    station_->HSReading = highSpeed;
    station_->SetActive(true);
}

void StationSession::Stop() { flow_->Close(); }

}  // namespace orv
