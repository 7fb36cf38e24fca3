#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What a probe may write to. The upload request is two bytes, but on the kernel's console they
// would reach whoever is logged in there, and on a device that is not a serial port (a disk, a
// watchdog, a virtual terminal) even opening it can do harm.
namespace ProbeSafety {

// Why the device must not be probed, or nothing when it is a serial port that may be.
std::optional<QString> refusal(const QString& device);

// The devices the kernel writes its console to, by name (ttyS0), from /sys/class/tty/console/active.
QStringList consoleNames();

} // namespace ProbeSafety
