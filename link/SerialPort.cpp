/*
 * Wraps one QSerialPort for the program. open resolves a ComN slot through PortMap or takes a
 * named device, checks the line settings, takes a PortClaim on the device and only then opens it,
 * turning every refusal into a CommError with advice. Reads and writes pass straight through while
 * the port is open. Qt's error signal is narrowed to the first real failure of an open port, which
 * marks the port lost; the close and portLost follow from the event loop. Every way of closing
 * goes through closePort, so the claim is released on each path.
 */
#include "link/SerialPort.h"

#include "link/PermissionAdvice.h"
#include "link/PortMap.h"

#include <QRegularExpression>
#include <QSerialPort>

// Keeps the QString next to what(), so callers can show it without converting back from the
// std::string.
CommError::CommError(const QString& description)
    : std::runtime_error(description.toStdString()), m_description(description)
{
}

SerialPort::SerialPort(QObject* parent) : QObject(parent), m_port(std::make_unique<QSerialPort>())
{
    // readyRead goes through onReadyRead so nothing is announced after a loss, while bytesWritten
    // is forwarded signal to signal unchanged.
    connect(m_port.get(), &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
    connect(m_port.get(), &QSerialPort::bytesWritten, this, &SerialPort::bytesWritten);
    // The error is passed on as an int because the header only forward-declares QSerialPort and so
    // cannot name its enum.
    connect(m_port.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onError(static_cast<int>(error)); });
}

// Flushes before closing, as close() does, so bytes still in Qt's buffer reach the system; the
// claim is released either way.
SerialPort::~SerialPort()
{
    if (m_port->isOpen())
        m_port->flush();
    closePort();
}

// Shared by close, the destructor, a failed open and a lost port, so the claim is released on
// every path, even when the port never opened.
void SerialPort::closePort()
{
    if (m_port->isOpen())
        m_port->close();
    m_claim.release();
}

void SerialPort::open(const PortTarget& target, const QString& settings)
{
    if (m_port->isOpen())
        throw CommError(QStringLiteral("Port already open"));
    // Com numbers are checked only when no device is named: PortTarget::com(9) throws "Invalid
    // port number 9", while a PortTarget::path target never looks at comNumber.
    if (target.device.isEmpty() && (target.comNumber < 1 || target.comNumber > 8))
        throw CommError(QStringLiteral("Invalid port number %1").arg(target.comNumber));
    // The target is stored first because portName, used in every later error message, reads it.
    // Settings are parsed before any claim is taken, so a malformed string leaves nothing to undo.
    m_target = target;
    applySettings(settings);
    m_port->setReadBufferSize(kReadBufferBytes);

    const PortMap::Port port =
        target.device.isEmpty() ? PortMap::portFor(target.comNumber) : PortMap::Port{target.device, {}};
    // An empty mapped device means the slot maps to nothing; the message then carries PortMap's
    // explanation of that slot.
    if (port.device.isEmpty())
        throw CommError(QStringLiteral("Cannot open Com%1: no serial port is mapped to it. %2")
                            .arg(target.comNumber)
                            .arg(PortMap::explainMapping(target.comNumber)));
    m_device = port.device;
    // Cleared so that a port reopened after a loss reports reads and errors again.
    m_lost = false;
    if (const std::optional<PortClaim::Refusal> refusal = m_claim.take(m_device))
        throwOpenFailure(*refusal);
    // The port is opened under the name the claim reports, not under m_device.
    m_port->setPortName(m_claim.openName());
    if (!m_port->open(QIODevice::ReadWrite)) {
        // Past the claim, a permission error is the lock file, or no descriptor left for it.
        PortClaim::Refusal refusal =
            m_port->error() == QSerialPort::PermissionError
                ? m_claim.explainLockFailure()
                : PortClaim::Refusal{PortClaim::Refusal::Kind::Other, m_port->errorString(), 0, {}};
        // Released before throwing, since throwOpenFailure never returns, leaving the port closed
        // with no claim held.
        m_claim.release();
        throwOpenFailure(refusal);
    }
    // Whatever arrived before we opened is stale.
    m_port->clear(QSerialPort::AllDirections);
}

void SerialPort::changeSettings(const QString& settings)
{
    // On an open port Qt applies the new values at once; a value it refuses throws with Qt's
    // reason.
    applySettings(settings);
}

void SerialPort::applySettings(const QString& settings)
{
    // Rate, parity letter, data bits 5 to 8 and stop bits 1, 1.5 or 2, with spaces allowed around
    // each. " 9600 , E,7,1.5" gives 9600 baud, even parity, 7 data bits and one and a half stop
    // bits. The pattern is compiled once for all calls.
    static const QRegularExpression format(
        QStringLiteral("^\\s*(\\d+)\\s*,\\s*([nNeEoOmMsS])\\s*,\\s*([5-8])\\s*,\\s*(1|1\\.5|2)\\s*$"));
    const QRegularExpressionMatch match = format.match(settings);
    if (!match.hasMatch())
        throw CommError(QStringLiteral("Invalid port settings \"%1\"").arg(settings));

    // Upper and lower case map alike; n, the only other letter the pattern lets through, falls to
    // NoParity.
    const auto parity = [](QChar letter) {
        switch (letter.toLower().toLatin1()) {
        case 'e':
            return QSerialPort::EvenParity;
        case 'o':
            return QSerialPort::OddParity;
        case 'm':
            return QSerialPort::MarkParity;
        case 's':
            return QSerialPort::SpaceParity;
        default:
            return QSerialPort::NoParity;
        }
    };
    const QString stop = match.captured(4);
    // The && chain stops at the first setter Qt refuses, so errorString describes that one and the
    // later settings are not applied. Data bits are cast directly because Qt's Data5 to Data8
    // carry the values 5 to 8.
    const bool ok = m_port->setBaudRate(match.captured(1).toInt()) &&
                    m_port->setParity(parity(match.captured(2).at(0))) &&
                    m_port->setDataBits(static_cast<QSerialPort::DataBits>(match.captured(3).toInt())) &&
                    m_port->setStopBits(stop == QLatin1String("2")     ? QSerialPort::TwoStop
                                        : stop == QLatin1String("1.5") ? QSerialPort::OneAndHalfStop
                                                                       : QSerialPort::OneStop);
    if (!ok)
        throw CommError(QStringLiteral("The port does not accept the settings \"%1\": %2")
                            .arg(settings, m_port->errorString()));
}

void SerialPort::close()
{
    if (m_port->isOpen())
        m_port->flush();
    closePort();
}

void SerialPort::throwOpenFailure(const PortClaim::Refusal& refusal)
{
    // Computed before the switch; portName needs m_target and m_device, and open sets both before
    // any refusal can arise.
    const QString where = portName();
    using Kind = PortClaim::Refusal::Kind;
    switch (refusal.kind) {
    case Kind::Missing:
        // A named device has no mapping to explain, so only a ComN target gets PortMap's
        // explanation.
        if (!m_target.device.isEmpty())
            throw CommError(QStringLiteral("Cannot open %1: the device does not exist.").arg(where));
        throw CommError(QStringLiteral("Cannot open %1: the device does not exist. %2")
                            .arg(where, PortMap::explainMapping(m_target.comNumber)));
    case Kind::Denied:
        throw CommError(QStringLiteral("Cannot open %1: permission denied. %2")
                            .arg(where, QString::fromStdString(
                                            PermissionAdvice(refusal.mode, refusal.group.toStdString()))));
    case Kind::InUse:
        throw CommError(QStringLiteral("Cannot open %1: the port is in use by another program.").arg(where));
    case Kind::Other:
        break;
    }
    // Kind::Other lands here. An empty reason or Qt's generic "Unknown error" is replaced by a
    // plainer one.
    QString reason = refusal.reason;
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
        reason = QStringLiteral("it is not a serial port this computer can drive");
    throw CommError(QStringLiteral("Cannot open %1: %2").arg(where, reason));
}

bool SerialPort::isOpen() const
{
    return m_port->isOpen();
}

std::vector<std::uint8_t> SerialPort::readAll()
{
    // A closed port gives an empty vector rather than throwing, unlike write.
    if (!m_port->isOpen())
        return {};
    const QByteArray bytes = m_port->readAll();
    return {bytes.begin(), bytes.end()};
}

void SerialPort::write(const std::vector<std::uint8_t>& bytes)
{
    if (!m_port->isOpen())
        throw CommError(QStringLiteral("Port is not open"));
    const auto size = static_cast<qint64>(bytes.size());
    // An empty write on an open port is accepted and does nothing; on a closed port it still
    // throws.
    if (size == 0)
        return;
    // Any count other than the full size, including Qt's -1, is treated as a failed write.
    if (m_port->write(reinterpret_cast<const char*>(bytes.data()), size) != size)
        throw CommError(QStringLiteral("Cannot write to %1: %2").arg(portName(), m_port->errorString()));
}

void SerialPort::write(const QString& latin1)
{
    const QByteArray bytes = latin1.toLatin1();
    write(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

QString SerialPort::portName() const
{
    // A named device is shown as given. A ComN target shows both the slot and the device it maps
    // to, and that device stays empty until open has resolved it.
    if (!m_target.device.isEmpty())
        return m_target.device;
    return QStringLiteral("Com%1 (%2)").arg(m_target.comNumber).arg(m_device);
}

void SerialPort::onReadyRead()
{
    // Once marked lost, the port is only waiting for its queued close, so data arriving in the
    // meantime is not announced.
    if (m_lost)
        return;
    Q_EMIT bytesArrived();
}

void SerialPort::onError(int error)
{
    const auto kind = static_cast<QSerialPort::SerialPortError>(error);
    // Timeouts, errors on a closed port and repeats after the first loss are ignored; of the rest,
    // only resource, read, write and unknown errors count as losing the port.
    if (kind == QSerialPort::NoError || kind == QSerialPort::TimeoutError || !m_port->isOpen() || m_lost)
        return;
    if (kind != QSerialPort::ResourceError && kind != QSerialPort::ReadError &&
        kind != QSerialPort::WriteError && kind != QSerialPort::UnknownError)
        return;
    // The port floods us with errors once its device is gone; take the first, close it once the
    // signal has returned, and let the rest fall on the floor.
    m_lost = true;
    // After a device vanishes Qt's own text often carries a stale system error; say what it means.
    const QString what = kind == QSerialPort::ResourceError ? QStringLiteral("the device went away")
                         : kind == QSerialPort::ReadError   ? QStringLiteral("reading from it failed")
                         : kind == QSerialPort::WriteError  ? QStringLiteral("writing to it failed")
                                                            : m_port->errorString();
    const QString reason =
        QStringLiteral("The serial port %1 stopped working: %2. Was its cable or adapter unplugged?")
            .arg(portName(), what);
    // Queued so the close runs after Qt's error emission has returned; reason is captured by value
    // because the call runs later.
    QMetaObject::invokeMethod(
        this, [this, reason] { closeLostPort(reason); }, Qt::QueuedConnection);
}

void SerialPort::closeLostPort(const QString& reason)
{
    closePort();
    // Clears the error left by the loss, so it does not linger into a later open.
    m_port->clearError();
    // Emitted last, so a receiver already finds the port closed and may reopen it.
    Q_EMIT portLost(reason);
}
