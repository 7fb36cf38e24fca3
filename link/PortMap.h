#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QSerialPortInfo;

// Which device "ComN" stands for on this host. A device chosen in the port list's menu for this run
// comes first (PortChoices); then LUMETRA_COMN names it outright (a /dev path, or a stable
// /dev/serial/by-id/... link); otherwise ComN is the Nth serial port the host really has, in the
// order of OrderSerialPorts().
namespace PortMap {

struct Port
{
    QString device;      // empty when nothing is mapped to the number
    QString description; // what the host says about it, for tooltips and messages
};

inline constexpr int kPortCount = 8;

Port portFor(int number);
// Com1..Com8 in one go. Qt's look-up of the host's ports reads sysfs and udev for every terminal
// the host has, some milliseconds each time: these look it up once, or take the caller's list.
std::vector<Port> allPorts();
std::vector<Port> allPorts(const QList<QSerialPortInfo>& host);
// A command-line DEVICE: "Com1".."Com8" (any case) through portFor(), anything else a path.
QString deviceFor(const QString& name);
// The serial ports of the host in Com order, each as "/dev/ttyUSB0 (FT232R USB UART)".
QStringList hostPorts();
// One line that says how ComN is mapped, for messages about a missing port, and how to choose
// another device for it in the window's port menu.
QString explainMapping(int number);

} // namespace PortMap
