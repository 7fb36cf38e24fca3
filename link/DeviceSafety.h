#pragma once

#include "link/DeviceRule.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>
#include <vector>

// The edge of DeviceRule: the facts about a device read from the system (stat, sysfs, the kernel's
// console list, this process's terminals), and the rule's decision on them. Every probe and the
// window's port menu and Open COM go through it.
namespace DeviceSafety {

// What is true of this process and host, whatever the device.
struct Surroundings
{
    QStringList consoles; // names below /dev, as /sys/class/tty/console/active gives them
    std::vector<dev_t>
        callersTerminals; // device numbers of the controlling terminal and of descriptors 0 to 2
};

Surroundings current();

DeviceRule::Facts factsOf(const QString& device, const Surroundings& surroundings);
DeviceRule::Verdict verdictOn(const QString& device, const Surroundings& surroundings = current());

// Why the device must not be opened unasked, in the rule's words; nothing when it may be.
std::optional<QString> refusal(const QString& device, const Surroundings& surroundings = current());
QString reasonFor(DeviceRule::Verdict verdict);

// The devices the kernel writes its console to, by name (ttyS0).
QStringList consoleNames();

} // namespace DeviceSafety
