#include "link/PortClaim.h"

#include "settings/FileName.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Refusal = PortClaim::Refusal;

Refusal refusal(Refusal::Kind kind, const QString& reason = {})
{
    return Refusal{kind, reason, 0, {}};
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

Refusal deniedFor(const QByteArray& native)
{
    Refusal denied = refusal(Refusal::Kind::Denied);
    struct stat status
    {
    };
    if (::stat(native.constData(), &status) == 0) {
        denied.mode = status.st_mode;
        const group* owner = ::getgrgid(status.st_gid);
        denied.group = owner ? QString::fromLocal8Bit(owner->gr_name) : QString::number(status.st_gid);
    }
    return denied;
}

// The lock file QSerialPort uses for a device, found the way it finds it: LCK.. and the name
// without /dev/, slashes made underscores, in the first of these folders that holds one already
// or that this user may write to.
QString serialPortLockFile(const QString& device)
{
    const QStringList folders{QStringLiteral("/var/lock"),
                              QStringLiteral("/etc/locks"),
                              QStringLiteral("/var/spool/locks"),
                              QStringLiteral("/var/spool/uucp"),
                              QStringLiteral("/tmp"),
                              QStringLiteral("/var/tmp"),
                              QStringLiteral("/var/lock/lockdev"),
                              QStringLiteral("/run/lock"),
                              QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.prepend(QLatin1String("/LCK.."));
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        if (info.isReadable() && (QFile::exists(folder + name) || info.isWritable()))
            return folder + name;
    }
    return {};
}

bool processExists(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace

PortClaim::~PortClaim()
{
    release();
}

void PortClaim::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_openName.clear();
}

std::optional<Refusal> PortClaim::take(const QString& path)
{
    release();
    const QByteArray native = FileName::encode(path);
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return refusal(Refusal::Kind::Missing);
        if (error == EACCES || error == EPERM)
            return deniedFor(native);
        if (error == EBUSY)
            return refusal(Refusal::Kind::InUse);
        return refusal(Refusal::Kind::Other, systemReason(error));
    }
    m_fd = fd;
    if (!::isatty(fd)) {
        release();
        return refusal(Refusal::Kind::Other,
                       QStringLiteral("it is not a serial port this computer can drive"));
    }
    // Another window or command of ours has it, under whatever name.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        release();
        return refusal(Refusal::Kind::InUse);
    }
#ifdef TIOCGEXCL
    // Root's open goes through another program's exclusive hold; QSerialPort's close would then
    // even lift that hold.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        release();
        return refusal(Refusal::Kind::InUse);
    }
#endif
    QString device = path;
    if (char* resolved = ::realpath(native.constData(), nullptr)) {
        device = FileName::decode(QByteArray(resolved));
        std::free(resolved);
    }
    m_openName = device;
    if (std::optional<Refusal> locked = checkLockFile(device)) {
        release();
        return locked;
    }
    return std::nullopt;
}

std::optional<Refusal> PortClaim::checkLockFile(const QString& device)
{
    const QString lockPath = serialPortLockFile(device);
    bool lockUnusable = lockPath.isEmpty() || QFileInfo(lockPath).fileName().toUtf8().size() > NAME_MAX ||
                        FileName::encode(device) != device.toLocal8Bit();
    QLockFile lock(lockPath);
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lockUnusable && lock.getLockInfo(&pid, &host, &program)) {
        const bool here = host.isEmpty() || host == QSysInfo::machineHostName();
        if (!here || processExists(pid))
            return refusal(Refusal::Kind::InUse);
        // Left by a program that has ended; another user's, in a sticky folder, cannot be removed.
        lock.removeStaleLockFile();
        lockUnusable = QFile::exists(lockPath);
    }
    // QSerialPort insists on a lock file named after the device. Where that name cannot be had,
    // it opens the device through this process's own descriptor of it instead, a name no other
    // process uses; the device itself is claimed already.
    if (lockUnusable)
        m_openName = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(m_fd);
    return std::nullopt;
}

Refusal PortClaim::explainLockFailure() const
{
    // The lock file and the device each need a descriptor.
    int spare[2] = {-1, -1};
    int error = 0;
    for (int& fd : spare) {
        fd = ::fcntl(m_fd >= 0 ? m_fd : STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0 && error == 0)
            error = errno;
    }
    for (const int fd : spare)
        if (fd >= 0)
            ::close(fd);
    if (error == EMFILE || error == ENFILE)
        return refusal(Refusal::Kind::Other, systemReason(error));
    return refusal(Refusal::Kind::InUse);
}
