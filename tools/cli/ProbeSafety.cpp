#include "tools/cli/ProbeSafety.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

const QString kConsoleList = QStringLiteral("/sys/class/tty/console/active");

// A character device the kernel's tty layer drives with hardware behind it: a serial port, a USB
// adapter or modem, not a virtual terminal, /dev/tty or /dev/console. Pseudo-terminals have no
// entry in sysfs and are serial ports to every program that opens them.
bool isSerialPort(const QString& canonical, const struct stat& status)
{
    if (!S_ISCHR(status.st_mode))
        return false;
    if (canonical.startsWith(QLatin1String("/dev/pts/")))
        return true;
    const QString entry =
        QStringLiteral("/sys/dev/char/%1:%2").arg(::major(status.st_rdev)).arg(::minor(status.st_rdev));
    const QString subsystem = QFileInfo(entry + QStringLiteral("/subsystem")).canonicalFilePath();
    return subsystem.endsWith(QLatin1String("/class/tty")) &&
           QFileInfo::exists(entry + QStringLiteral("/device"));
}

} // namespace

std::optional<QString> ProbeSafety::refusal(const QString& device)
{
    const QString canonical = QFileInfo(device).canonicalFilePath();
    struct stat status
    {
    };
    if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &status) != 0)
        return QStringLiteral("not probed: the device does not exist");
    if (consoleNames().contains(QFileInfo(canonical).fileName()))
        return QStringLiteral("not probed: it is the kernel's console");
    if (!isSerialPort(canonical, status))
        return QStringLiteral("not probed: it is not a serial port");
    return std::nullopt;
}

QStringList ProbeSafety::consoleNames()
{
    QFile list(kConsoleList);
    if (!list.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString::fromLocal8Bit(list.readAll()).split(blanks, Qt::SkipEmptyParts);
}
