/*
 * Resolves a Com number to a device in three steps, each tried only when the one before gives
 * nothing: the port menu's choice, the LUMETRA_COMn variable, then the Nth host port in the order
 * of OrderSerialPorts, with the active consoles left out. HostLookUp holds off Qt's enumeration of
 * the host's ports until a number reaches the third step, then keeps the result. So allPorts
 * enumerates at most once for all eight numbers, and not at all when each number is chosen or set.
 */
#include "link/PortMap.h"

#include "link/DeviceSafety.h"
#include "link/PortChoices.h"
#include "link/PortOrder.h"
#include "settings/FileName.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

struct HostPort
{
    QString device;
    QString description;
};

// The terminals the kernel writes its messages to, such as "tty0 ttyS0"; none where it does not say.
std::vector<std::string> activeConsoles()
{
    std::vector<std::string> names;
    for (const QString& name : DeviceSafety::consoleNames())
        names.push_back(name.toStdString());
    return names;
}

std::vector<HostPort> hostPortsInOrder(const QList<QSerialPortInfo>& ports)
{
    // Keyed by device path, with the manufacturer standing in for an empty description; only the
    // names OrderSerialPorts keeps are looked up afterwards.
    std::map<std::string, QString> descriptions;
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : ports) {
        const std::string device = info.systemLocation().toStdString();
        names.push_back(device);
        QString description = info.description();
        if (description.isEmpty())
            description = info.manufacturer();
        descriptions[device] = description;
    }
    std::vector<HostPort> ordered;
    for (const std::string& name : OrderSerialPorts(std::move(names), activeConsoles()))
        ordered.push_back({QString::fromStdString(name), descriptions[name]});
    return ordered;
}

std::vector<HostPort> hostPortsInOrder()
{
    return hostPortsInOrder(QSerialPortInfo::availablePorts());
}

// The host's ports in Com order, looked up the first time a number needs them and then kept.
class HostLookUp
{
public:
    explicit HostLookUp(std::function<std::vector<HostPort>()> lookUp) : m_lookUp(std::move(lookUp)) {}

    const std::vector<HostPort>& ports()
    {
        if (!m_ports)
            m_ports = m_lookUp();
        return *m_ports;
    }

private:
    std::function<std::vector<HostPort>()> m_lookUp;
    std::optional<std::vector<HostPort>> m_ports;
};

// ComN chosen or named outright, or else the Nth of the host's ports.
PortMap::Port mappedPort(int number, HostLookUp& host)
{
    if (const std::optional<PortMap::Port> chosen = PortChoices::chosen(number))
        return *chosen;
    // The variable is read on every call, and its bytes become a name through FileName; the device
    // it names is not checked here.
    const QByteArray pinned = qgetenv(QStringLiteral("LUMETRA_COM%1").arg(number).toLatin1().constData());
    if (!pinned.isEmpty())
        return {FileName::decode(pinned), QStringLiteral("set by LUMETRA_COM%1").arg(number)};
    const std::vector<HostPort>& ports = host.ports();
    // With two host ports, Com3 gets an empty Port, and so does any number below 1.
    if (number < 1 || static_cast<std::size_t>(number) > ports.size())
        return {};
    const HostPort& port = ports[static_cast<std::size_t>(number - 1)];
    return {port.device, port.description};
}

// Taken by value, so a single look-up serves every number of this call.
std::vector<PortMap::Port> mappedPorts(HostLookUp host)
{
    std::vector<PortMap::Port> ports;
    for (int number = 1; number <= PortMap::kPortCount; ++number)
        ports.push_back(mappedPort(number, host));
    return ports;
}

QString describe(const HostPort& port)
{
    return port.description.isEmpty() ? port.device
                                      : QStringLiteral("%1 (%2)").arg(port.device, port.description);
}

} // namespace

PortMap::Port PortMap::portFor(int number)
{
    // Each call builds its own look-up, so every portFor that reaches the host's list enumerates
    // the host anew.
    HostLookUp host([] { return hostPortsInOrder(); });
    return mappedPort(number, host);
}

std::vector<PortMap::Port> PortMap::allPorts()
{
    return mappedPorts(HostLookUp([] { return hostPortsInOrder(); }));
}

std::vector<PortMap::Port> PortMap::allPorts(const QList<QSerialPortInfo>& host)
{
    // The reference is used only while mappedPorts runs, which is within the caller's list's
    // lifetime.
    return mappedPorts(HostLookUp([&host] { return hostPortsInOrder(host); }));
}

QString PortMap::deviceFor(const QString& name)
{
    // Only Com1 to Com8 match, as kPortCount allows; "Com9" or "Com01" goes on as a path.
    static const QRegularExpression comN(QStringLiteral("^[Cc][Oo][Mm]([1-8])$"));
    const QRegularExpressionMatch match = comN.match(name);
    if (!match.hasMatch())
        return name;
    return portFor(match.captured(1).toInt()).device;
}

QStringList PortMap::hostPorts()
{
    QStringList result;
    for (const HostPort& port : hostPortsInOrder())
        result << describe(port);
    return result;
}

QString PortMap::explainMapping(int number)
{
    const QStringList ports = hostPorts();
    // Even with a chosen device, the message lists the host's ports, which costs a full
    // enumeration.
    if (PortChoices::chosen(number))
        return QStringLiteral("Com%1 stands for the device chosen in the port list's menu for this run. "
                              "Serial ports found: %2.")
            .arg(number)
            .arg(ports.isEmpty() ? QStringLiteral("none") : ports.join(QStringLiteral(", ")));
    return QStringLiteral(
               "Com%1 is the device named by LUMETRA_COM%1, or else serial port number %1 of this "
               "computer (ttyS ports with hardware behind them, then ttyUSB, then ttyACM; never the system's "
               "console). "
               "Serial ports found: %2. "
               "In the window, select Com%1 and right-click the port list to choose a device for it "
               "without a restart.")
        .arg(number)
        .arg(ports.isEmpty() ? QStringLiteral("none") : ports.join(QStringLiteral(", ")));
}
