// StationSession: one readout point on Qt, as the readout window and `tessil-cli read` use it: the serial port,
// the station component on it, the server connection and the readout flow wired together on the GUI thread. An
// error of the open port (the station was unplugged) closes it and the flow opens it again when it comes back.
#pragma once
#include <QObject>
#include <memory>
#include <string>

#include "common/clock.h"
#include "tessil/flow/qt/qt_line_transport.h"
#include "tessil/flow/readout_flow.h"
#include "tessil/link/qt/com_port.h"
#include "tessil/station/qt/qt_station_io.h"
#include "tessil/station/sportident_data.h"

namespace orv {

class StationSession : public QObject {
    Q_OBJECT
public:
    explicit StationSession(FlowSettings settings, const Clock& clock = SystemClock::Instance(),
                            QObject* parent = nullptr);
    ~StationSession() override;

    ReadoutFlow& Flow() { return *flow_; }
    TSportIdentData& Station() { return *station_; }
    ComPort& Port() { return *comPort_; }
    StationTimer& Timer() { return *timer_; }

    // Opens the flow (day files, outbox, connection); then, with a device, the station on it. Throws what
    // ReadoutFlow::Open throws and ComError when the port cannot be opened.
    void Start(const std::string& device, bool highSpeed);
    // Closes the flow (station off, disconnect, files closed, log saved).
    void Stop();

private:
    std::unique_ptr<ComPort> comPort_;
    std::unique_ptr<QtStationPort> stationPort_;
    std::unique_ptr<QtStationTimer> timer_;
    std::unique_ptr<TSportIdentData> station_;
    std::unique_ptr<QtLineTransport> transport_;
    std::unique_ptr<ReadoutFlow> flow_;
};

}  // namespace orv
