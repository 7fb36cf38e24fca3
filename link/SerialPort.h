#pragma once

#include "link/PortClaim.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class QSerialPort;

// A failed port operation, carrying the serial layer's own description of the failure.
class CommError : public std::runtime_error
{
public:
    explicit CommError(const QString& description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

// Which device a port stands for: a ComN slot of the window's port list (1..8), mapped as the
// window maps it, or a device named outright.
struct PortTarget
{
    short comNumber = 0;
    QString device;

    static PortTarget com(short number) { return {number, {}}; }
    static PortTarget path(const QString& device) { return {0, device}; }
};

// The serial port as the program uses it: opened on a device with its line settings, every
// waiting byte read at once, bytes written. The only class that touches QSerialPort.
class SerialPort : public QObject
{
    Q_OBJECT

public:
    // Bounds what a flooding device can make us hold.
    static constexpr qint64 kReadBufferBytes = 1024;

    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // Claims the device and opens it raw, with settings in the "9600,n,8,1" style (rate, parity
    // letter, data bits, stop bits); whatever arrived before is dropped. Throws CommError with the
    // reason (and the advice that goes with it) on failure, the port left closed.
    void open(const PortTarget& target, const QString& settings);
    // New line settings for the open port.
    void changeSettings(const QString& settings);
    // Hands everything already written to the system, which sends it before the line closes.
    void close();
    bool isOpen() const;

    std::vector<std::uint8_t> readAll();
    // Throws CommError when the port is closed or the write fails.
    void write(const std::vector<std::uint8_t>& bytes);
    // The text's single-byte characters.
    void write(const QString& latin1);

    // The device, as shown in messages: "Com1 (/dev/ttyUSB0)", or the device named outright.
    QString portName() const;

Q_SIGNALS:
    void bytesArrived();
    // Bytes were handed to the operating system.
    void bytesWritten(qint64 bytes);
    // The open port failed under us (an adapter pulled out); it has been closed already.
    void portLost(const QString& reason);

private:
    void applySettings(const QString& settings);
    void onReadyRead();
    void onError(int error);
    void closeLostPort(const QString& reason);
    void closePort();
    [[noreturn]] void throwOpenFailure(const PortClaim::Refusal& refusal);

    std::unique_ptr<QSerialPort> m_port;
    PortClaim m_claim;
    PortTarget m_target;
    QString m_device;
    bool m_lost = false;
};
