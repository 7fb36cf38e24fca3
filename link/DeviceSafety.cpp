/*
 * Gathers facts about the running system and about a given device so that DeviceRule can judge the
 * device. current() records the active console names and the device numbers of the caller's
 * terminals, and that snapshot can be reused for many devices. factsOf resolves a path, stats it
 * and fills DeviceRule::Facts, asking sysfs whether the tty layer drives real hardware. verdictOn,
 * refusal and reasonFor turn those facts into a verdict and the shared message text.
 */
#include "link/DeviceSafety.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QString kConsoleList = QStringLiteral("/sys/class/tty/console/active");
const QString kDevFolder = QStringLiteral("/dev/");

// The controlling terminal's device number, field 7 (tty_nr) of /proc/self/stat; 0 for none.
dev_t controllingTerminal()
{
    // If the file cannot be read, or a field cannot be parsed, the result is 0, which current()
    // treats as having no controlling terminal.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold blanks; the fields count from its closing one.
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0)
        return 0;
    // Skips the ") " after the name. fields[0] is the state, so tty_nr is fields[4].
    const QList<QByteArray> fields = line.mid(end + 2).split(' ');
    // After the name: state, ppid, pgrp, session, tty_nr.
    constexpr qsizetype kTtyField = 4;
    if (fields.size() <= kTtyField)
        return 0;
    const unsigned number = fields[kTtyField].toUInt();
    // The major is bits 8..19 and the minor is the low 8 bits plus bits 20..31. For example,
    // 0x8800 gives major 0x88, minor 0.
    return ::makedev((number >> 8) & 0xFFF, (number & 0xFF) | ((number >> 12) & 0xFFF00));
}

// A character device that the kernel's tty layer drives with hardware behind it: a serial port, a USB
// adapter or modem, not a virtual terminal, /dev/tty or /dev/console.
bool isTtyWithHardware(const struct stat& status)
{
    const QString entry =
        QStringLiteral("/sys/dev/char/%1:%2").arg(::major(status.st_rdev)).arg(::minor(status.st_rdev));
    // canonicalFilePath resolves the subsystem link and is empty when the entry is missing, so
    // endsWith then fails.
    const QString subsystem = QFileInfo(entry + QStringLiteral("/subsystem")).canonicalFilePath();
    return subsystem.endsWith(QLatin1String("/class/tty")) &&
           QFileInfo::exists(entry + QStringLiteral("/device"));
}

} // namespace

DeviceSafety::Surroundings DeviceSafety::current()
{
    Surroundings surroundings;
    surroundings.consoles = consoleNames();
    if (const dev_t controlling = controllingTerminal(); controlling != 0)
        surroundings.callersTerminals.push_back(controlling);
    // Only descriptors that are terminals count, so a redirected stdin or stdout adds nothing.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        struct stat status
        {
        };
        if (::isatty(descriptor) && ::fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode))
            surroundings.callersTerminals.push_back(status.st_rdev);
    }
    return surroundings;
}

DeviceRule::Facts DeviceSafety::factsOf(const QString& device, const Surroundings& surroundings)
{
    DeviceRule::Facts facts;
    // Symbolic links are resolved first. A missing path gives an empty string and leaves exists
    // false, which judge reports as Missing.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    struct stat status
    {
    };
    if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &status) != 0)
        return facts;
    facts.exists = true;
    facts.characterDevice = S_ISCHR(status.st_mode);
    // For example, /dev/pts/3 becomes "pts/3", the form that judgeName and isPseudoTerminal
    // expect; paths outside /dev keep only their file name.
    const QString name =
        canonical.startsWith(kDevFolder) ? canonical.mid(kDevFolder.size()) : QFileInfo(canonical).fileName();
    facts.name = name.toStdString();
    facts.console = surroundings.consoles.contains(name);
    // Non-character devices skip the sysfs and terminal checks, since judge already calls them not
    // a serial port.
    if (!facts.characterDevice)
        return facts;
    facts.ttyWithHardware = isTtyWithHardware(status);
    // The match is on the device number, so another path to the same terminal is caught as well.
    facts.callersTerminal =
        std::find(surroundings.callersTerminals.begin(), surroundings.callersTerminals.end(),
                  status.st_rdev) != surroundings.callersTerminals.end();
    return facts;
}

DeviceRule::Verdict DeviceSafety::verdictOn(const QString& device, const Surroundings& surroundings)
{
    return DeviceRule::judge(factsOf(device, surroundings));
}

std::optional<QString> DeviceSafety::refusal(const QString& device, const Surroundings& surroundings)
{
    const DeviceRule::Verdict verdict = verdictOn(device, surroundings);
    if (verdict == DeviceRule::Verdict::Allowed)
        return std::nullopt;
    return reasonFor(verdict);
}

QString DeviceSafety::reasonFor(DeviceRule::Verdict verdict)
{
    const std::string_view reason = DeviceRule::reason(verdict);
    // The reason strings are plain literals, so their length is passed explicitly rather than
    // relying on a terminator.
    return QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
}

QStringList DeviceSafety::consoleNames()
{
    QFile list(kConsoleList);
    if (!list.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // An unreadable list yields no names, leaving only the name "console" to mark the console.
    return QString::fromLocal8Bit(list.readAll()).split(blanks, Qt::SkipEmptyParts);
}
