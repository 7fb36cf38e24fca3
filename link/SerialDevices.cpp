/*
 * Lists the host's serial devices from Qt and shows each one under a link in the stable folder
 * that leads to it, where such a link exists, sorted by the name shown. Renaming and stableNameOf
 * both compare canonical paths, so a device and any link to it meet on the same target.
 */
#include "link/SerialDevices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

#include <algorithm>
#include <map>

namespace {

// Each device that a link in the folder leads to, with that link.
std::map<QString, QString> linksIn(const QString& stableFolder)
{
    // The links are relative (../../ttyUSB0); their canonical target is the device itself.
    std::map<QString, QString> linkTo;
    const QDir folder(stableFolder);
    const QFileInfoList links =
        folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString target = link.canonicalFilePath();
        // Broken links and plain files are skipped; where several links reach one device, emplace
        // keeps the first in name order.
        if (link.isSymLink() && !target.isEmpty())
            linkTo.emplace(target, link.absoluteFilePath());
    }
    return linkTo;
}

} // namespace

std::vector<SerialDevice> SerialDevices::found()
{
    std::vector<SerialDevice> devices;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports)
        devices.push_back(
            {info.systemLocation(), info.manufacturer(), info.description(), info.serialNumber()});
    useStableNames(devices, kStableFolder);
    return devices;
}

void SerialDevices::useStableNames(std::vector<SerialDevice>& devices, const QString& stableFolder)
{
    const std::map<QString, QString> linkTo = linksIn(stableFolder);
    for (SerialDevice& device : devices) {
        const QString target = QFileInfo(device.path).canonicalFilePath();
        const auto link = linkTo.find(target);
        // A device with no link, or whose path no longer resolves, keeps the path Qt gave.
        if (!target.isEmpty() && link != linkTo.end())
            device.path = link->second;
    }
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.path < b.path; });
}

QString SerialDevices::stableNameOf(const QString& device, const QString& stableFolder)
{
    const QString target = QFileInfo(device).canonicalFilePath();
    // Empty when the device does not resolve or when no link in the folder leads to it.
    if (target.isEmpty())
        return {};
    const std::map<QString, QString> linkTo = linksIn(stableFolder);
    const auto link = linkTo.find(target);
    return link == linkTo.end() ? QString() : link->second;
}

QString SerialDevices::describe(const SerialDevice& device)
{
    QStringList parts;
    if (!device.maker.isEmpty())
        parts << device.maker;
    if (!device.product.isEmpty())
        parts << device.product;
    if (!device.serialNumber.isEmpty())
        parts << QStringLiteral("serial %1").arg(device.serialNumber);
    // Only the non-empty parts are joined, so a device that Qt has no details for gives an empty
    // string.
    return parts.join(QStringLiteral(", "));
}
