/*
 * Builds the list the ports command shows: first Com1 to Com kPortCount as PortMap maps them, each
 * described from its device file and from what QSerialPortInfo reports for the same canonical
 * path, then every other device Qt reports that no ComN has already shown, in the order
 * OrderSerialPorts gives. Devices are matched by canonical path, so a symlink and the node it
 * leads to count as one device. Whether a device carries the kernel's console comes from
 * DeviceSafety::consoleNames, compared by file name.
 */
#include "tools/cli/PortListing.h"

#include "link/DeviceSafety.h"
#include "link/PortMap.h"
#include "link/PortOrder.h"
#include "link/SerialDevices.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <map>
#include <set>

namespace {

// What Qt knows of the host's serial devices, by their canonical path.
std::map<QString, QSerialPortInfo> hostDevices(const QList<QSerialPortInfo>& ports)
{
    // Keyed by canonical path, so that a ComN mapped through a link such as a by-id name still
    // finds Qt's entry for the node it leads to.
    std::map<QString, QSerialPortInfo> devices;
    for (const QSerialPortInfo& info : ports) {
        const QString canonical = QFileInfo(info.systemLocation()).canonicalFilePath();
        // When the path cannot be resolved, canonicalFilePath is empty and the system location is
        // the key instead; emplace keeps the first entry for a key and drops any later one.
        devices.emplace(canonical.isEmpty() ? info.systemLocation() : canonical, info);
    }
    return devices;
}

ListedPort describe(const QString& port, const QString& path, const std::map<QString, QSerialPortInfo>& host,
                    const QStringList& consoles)
{
    ListedPort listed;
    listed.port = port;
    const QFileInfo file(path);
    listed.exists = file.exists();
    const QString canonical = file.canonicalFilePath();
    // A mapped path that does not exist keeps the path as given, so the listing still shows where
    // ComN points.
    listed.device = canonical.isEmpty() ? path : canonical;
    // A missing device gets no by-id link, console flag or Qt details.
    if (!listed.exists)
        return listed;
    listed.byId = SerialDevices::stableNameOf(canonical);
    // The console list holds bare names such as ttyS0, so only the file name of the node is
    // compared.
    listed.console = consoles.contains(QFileInfo(canonical).fileName());
    const auto known = host.find(canonical);
    if (known == host.end())
        return listed;
    const QSerialPortInfo& info = known->second;
    if (info.hasVendorIdentifier())
        listed.vendorId = info.vendorIdentifier();
    if (info.hasProductIdentifier())
        listed.productId = info.productIdentifier();
    listed.serialNumber = info.serialNumber();
    listed.manufacturer = info.manufacturer();
    listed.product = info.description();
    return listed;
}

} // namespace

std::vector<ListedPort> PortListing::list()
{
    const QList<QSerialPortInfo> found = QSerialPortInfo::availablePorts();
    const std::map<QString, QSerialPortInfo> host = hostDevices(found);
    const std::vector<PortMap::Port> mappedPorts = PortMap::allPorts(found);
    const QStringList consoles = DeviceSafety::consoleNames();
    std::vector<ListedPort> ports;
    std::set<QString> shown;
    // A ComN with no mapping still gets an entry with only its port set, so every number from 1 to
    // kPortCount has a line.
    for (int number = 1; number <= PortMap::kPortCount; ++number) {
        const QString name = QStringLiteral("Com%1").arg(number);
        // allPorts is read at index number - 1, so it must give at least kPortCount entries.
        const QString mapped = mappedPorts[static_cast<std::size_t>(number - 1)].device;
        if (mapped.isEmpty()) {
            ListedPort unmapped;
            unmapped.port = name;
            ports.push_back(unmapped);
            continue;
        }
        ports.push_back(describe(name, mapped, host, consoles));
        // The device as described (canonical when it exists) is remembered so the second loop does
        // not list it again.
        shown.insert(ports.back().device);
    }

    std::vector<std::string> others;
    // The host's keys are canonical paths, the same form as shown, and unique, so each remaining
    // device comes once.
    for (const auto& [canonical, info] : host)
        if (!shown.contains(canonical))
            others.push_back(canonical.toStdString());
    // Every serial device is listed, the console too; the probe is what leaves it alone.
    for (const std::string& device : OrderSerialPorts(std::move(others), {})) {
        const QString path = QString::fromStdString(device);
        ports.push_back(describe(path, path, host, consoles));
    }
    return ports;
}
