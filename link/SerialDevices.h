#pragma once

#include <QString>
#include <vector>

// A serial device of this host, named as the port menu offers it.
struct SerialDevice
{
    QString path; // the stable link in /dev/serial/by-id/ when one leads to it, else the device
    QString maker;
    QString product;
    QString serialNumber;
};

// The serial devices the host has, under names that survive re-plugging: a USB adapter's
// /dev/ttyUSB number depends on the order adapters were plugged in, its by-id link does not.
namespace SerialDevices {

inline const QString kStableFolder = QStringLiteral("/dev/serial/by-id");

// Every serial port Qt finds, by its stable name where it has one, in the order of their names.
std::vector<SerialDevice> found();

// Renames each device to the link in stableFolder that leads to it, if any; then sorts by name.
void useStableNames(std::vector<SerialDevice>& devices, const QString& stableFolder);

// The link in stableFolder that leads to device, or an empty text when none does.
QString stableNameOf(const QString& device, const QString& stableFolder = kStableFolder);

// "maker, product, serial number", leaving out what the device does not tell.
QString describe(const SerialDevice& device);

} // namespace SerialDevices
