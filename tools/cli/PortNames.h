#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The ports a command is given, as the technician named them.
namespace PortNames {

// The first name that stands for a device named before it (the same device under two names would
// get two exchanges at once, each seeing the other's bytes); nothing when all differ.
std::optional<QString> duplicate(const QStringList& ports);

// A result line starts with the device as given; the message need not name it again
// ("Cannot open /dev/ttyUSB0: ..." becomes "Cannot open: ...").
QString withoutDevice(const QString& message, const QString& device);

} // namespace PortNames
