// ComPort: the serial port of the readout station on Qt SerialPort. Opens the device with the station's line
// settings, sends raw bytes, hands every received chunk in order to one callback on the owning (GUI) thread and
// drives the DTR/RTS modem lines.
#pragma once
#include <QObject>
#include <QSerialPort>
#include <functional>
#include <memory>
#include <string>

#include "tessil/link/bytes.h"
#include "tessil/link/terminator.h"

namespace orv {

enum class ReceiveMode { Raw, Term };  // every chunk as it comes / text pieces up to the terminator

struct ComSettings {
    std::string port = "/dev/ttyS0";
    uint32_t baud = 9600;
    int dataBits = 8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    int queueIn = 8192;  // read buffer size
    ReceiveMode receiveMode = ReceiveMode::Term;
    Bytes terminator{13, 10};
};

class ComPort : public QObject {
    Q_OBJECT
public:
    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;

    ComSettings& Settings() { return settings_; }

    // Opens the port; does nothing when already open. Throws ComError "COMPORT : cannot open <port>\r<reason>".
    void Open();
    // Closes the port; does nothing when closed.
    void Close();
    bool IsOpen() const;

    // Writes all bytes without waiting; nothing happens while closed. Throws ComError for an empty text.
    void Send(const Bytes& data);
    void SetDTR(bool on);
    void SetRTS(bool on);

    std::function<void(const Bytes&)> onReceive;
    std::function<void()> onOpen, onClose;
    std::function<void(const std::string&)> onError;
    // The device went away while open (unplugged, or hung up); called after onError, from the port's own signal.
    std::function<void(const std::string&)> onLost;

private:
    void ReadAvailable();

    ComSettings settings_;
    std::unique_ptr<QSerialPort> port_;
    Bytes pending_;  // text without its terminator yet (Term mode)
};

}  // namespace orv
