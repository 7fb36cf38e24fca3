/*
 * Checks the port names a command is given: finds one device named twice, and drops the device
 * from a message that will be prefixed with it.
 */
#include "tools/cli/PortNames.h"

#include "link/PortMap.h"

#include "settings/FileName.h"

std::optional<QString> PortNames::duplicate(const QStringList& ports)
{
    QStringList seen;
    for (const QString& name : ports) {
        // A name goes through PortMap and then to its canonical path; with neither, the name
        // itself is compared. Com1 mapped to /dev/ttyUSB0, followed by /dev/ttyUSB0, returns the
        // second name.
        QString device = PortMap::deviceFor(name);
        const QString canonical = FileName::canonical(device);
        if (!canonical.isEmpty())
            device = canonical;
        if (device.isEmpty())
            device = name;
        if (seen.contains(device))
            return name;
        seen << device;
    }
    return std::nullopt;
}

QString PortNames::withoutDevice(const QString& message, const QString& device)
{
    // By plain search: a name that is not UTF-8 holds lone surrogates, which no regular expression takes.
    const QString named = QLatin1Char(' ') + device;
    for (qsizetype at = message.indexOf(named); at >= 0; at = message.indexOf(named, at + 1)) {
        const qsizetype end = at + named.size();
        // A match counts only when followed by a colon or a space; one at the very end of the
        // message, or inside a longer name, is skipped.
        if (end >= message.size() || (message[end] != QLatin1Char(':') && message[end] != QLatin1Char(' ')))
            continue;
        const QLatin1String to(" to");
        // A " to" just before the device goes with it: "Cannot connect to /dev/ttyS1: busy"
        // becomes "Cannot connect: busy". Only the first match that qualifies is removed.
        const qsizetype start = QStringView(message).left(at).endsWith(to) ? at - to.size() : at;
        return QString(message).remove(start, end - start);
    }
    return message;
}
