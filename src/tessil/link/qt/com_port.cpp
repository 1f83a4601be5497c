// Qt SerialPort adapter of the station link.
#include "tessil/link/qt/com_port.h"

#include "tessil/link/com_error.h"

namespace orv {

ComPort::ComPort(QObject* parent) : QObject(parent) {}

ComPort::~ComPort() { Close(); }

bool ComPort::IsOpen() const { return port_ && port_->isOpen(); }

void ComPort::Open() {
    if (IsOpen()) return;
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(settings_.port));
    if (!port->open(QIODevice::ReadWrite)) {
        throw ComError("COMPORT : cannot open " + settings_.port + "\r" + port->errorString().toStdString());
    }
    const bool ok = port->setBaudRate(static_cast<qint32>(settings_.baud)) &&
                     port->setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits)) &&
                     port->setParity(settings_.parity) && port->setStopBits(settings_.stopBits) &&
                     port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        const std::string why = port->errorString().toStdString();
        port->close();
        throw ComError("TCOMPORT : cannot open " + settings_.port + "\r" + why);
    }
    port->setReadBufferSize(settings_.queueIn);
    port->setDataTerminalReady(false);
    port->setRequestToSend(false);
    port->clear();
    connect(port.get(), &QSerialPort::readyRead, this, &ComPort::ReadAvailable);
    connect(port.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || !port_) return;
        const std::string text = port_->errorString().toStdString();
        port_->clearError();
        if (onError) onError(text);
        // A device that went away reads as a resource error (unplugged) or as a read that gets nothing although
        // the device said it was ready (it hung up): either way the port is of no more use.
        // (The system's error text of a read that got nothing is a stale one: say what happened instead.)
        if (e == QSerialPort::ResourceError && onLost) onLost(text);
        if (e == QSerialPort::ReadError && onLost) onLost("the device hung up");
    });
    port_ = std::move(port);
    pending_.clear();
    if (onOpen) onOpen();
}

void ComPort::Close() {
    if (!port_) return;
    // Detach first so that nothing arrives after the close event.
    port_->disconnect(this);
    port_->close();
    port_.reset();
    if (onClose) onClose();
}

void ComPort::Send(const Bytes& data) {
    if (data.empty()) throw ComError("ComPort: nothing to send");
    if (!IsOpen()) return;
    port_->write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
}

void ComPort::SetDTR(bool on) {
    if (IsOpen()) port_->setDataTerminalReady(on);
}

void ComPort::SetRTS(bool on) {
    if (IsOpen()) port_->setRequestToSend(on);
}

void ComPort::ReadAvailable() {
    if (!port_) return;
    const QByteArray chunk = port_->readAll();
    if (chunk.isEmpty() || !onReceive) return;
    if (settings_.receiveMode == ReceiveMode::Raw) {
        onReceive(Bytes(chunk.begin(), chunk.end()));
        return;
    }
    pending_.insert(pending_.end(), chunk.begin(), chunk.end());
    for (const Bytes& piece : TakeTerminated(pending_, settings_.terminator)) onReceive(piece);
}

}  // namespace orv
