#include "link/SerialDevices.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QStringList>

#include <algorithm>
#include <map>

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
    // The links are relative (../../ttyUSB0); their canonical target is the device itself.
    std::map<QString, QString> linkTo;
    const QDir folder(stableFolder);
    const QFileInfoList links =
        folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString target = link.canonicalFilePath();
        if (link.isSymLink() && !target.isEmpty())
            linkTo.emplace(target, link.absoluteFilePath());
    }
    for (SerialDevice& device : devices) {
        const QString target = QFileInfo(device.path).canonicalFilePath();
        const auto link = linkTo.find(target);
        if (!target.isEmpty() && link != linkTo.end())
            device.path = link->second;
    }
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.path < b.path; });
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
    return parts.join(QStringLiteral(", "));
}
