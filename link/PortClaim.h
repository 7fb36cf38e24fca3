#pragma once

#include <QString>
#include <optional>
#include <sys/types.h>

// Claims a serial device for this process before QSerialPort opens it, by the device itself
// rather than by the name that leads to it: a link in /dev/serial/by-id and /dev/ttyUSB0 are one
// port. While the claim is held, the device stays open here with an flock() on it, which the
// kernel drops however the process ends, so no claim outlives its program.
//
// Taking it also finds out what QSerialPort would only call a "permission error": a port another
// program holds exclusively (TIOCEXCL, which does not stop root), a lock file of a program that
// is still running, too many open files, or a device this user may not open.
class PortClaim
{
public:
    struct Refusal
    {
        enum class Kind
        {
            Missing, // no such device
            Denied,  // the user may not read and write it; mode and group say why
            InUse,   // another program has it
            Other,   // reason says what
        };
        Kind kind = Kind::Other;
        QString reason;
        unsigned mode = 0;
        QString group;
    };

    PortClaim() = default;
    ~PortClaim();
    PortClaim(const PortClaim&) = delete;
    PortClaim& operator=(const PortClaim&) = delete;

    // Claims the device at path, giving up any claim held before; the refusal, or nothing.
    std::optional<Refusal> take(const QString& path);
    // The name under which QSerialPort is to open the claimed device.
    QString openName() const { return m_openName; }
    // Why QSerialPort refused to open a device that this claim had found free.
    Refusal explainLockFailure() const;
    void release();

private:
    std::optional<Refusal> checkLockFile(const QString& device);

    int m_fd = -1;
    QString m_openName;
};
