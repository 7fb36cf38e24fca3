#include "tools/cli/PortNames.h"

#include "link/PortMap.h"

#include "settings/FileName.h"

#include <QRegularExpression>

std::optional<QString> PortNames::duplicate(const QStringList& ports)
{
    QStringList seen;
    for (const QString& name : ports) {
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
    const QRegularExpression named(
        QStringLiteral("(?: to)? %1(?=[: ])").arg(QRegularExpression::escape(device)));
    const QRegularExpressionMatch match = named.match(message);
    if (!match.hasMatch())
        return message;
    return QString(message).remove(match.capturedStart(), match.capturedLength());
}
