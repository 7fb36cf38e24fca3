#include "settings/SettingsFileWriter.h"

#include "settings/FileName.h"
#include "settings/NotRegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Errors that say the folder cannot take a new file, although the file itself may be writable.
bool folderRefuses(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

mode_t creationMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

SettingsFile::Writer::Writer(QString path) : m_path(std::move(path)) {}

SettingsFile::Writer::~Writer()
{
    discard();
}

QString SettingsFile::Writer::failure(int error) const
{
    return QStringLiteral("Cannot save \"%1\": %2").arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
}

void SettingsFile::Writer::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

std::optional<QString> SettingsFile::Writer::open()
{
    discard();
    m_inPlace = false;
    const QByteArray native = FileName::encode(m_path);
    struct stat old
    {
    };
    const bool existing = ::stat(native.constData(), &old) == 0;
    if (!existing && errno != ENOENT)
        return failure(errno);
    if (existing && !S_ISREG(old.st_mode))
        return notRegularFile(m_path, old.st_mode);
    // A link is followed: the file it leads to gets the image, and the link stays a link.
    m_target = native;
    if (existing) {
        if (char* resolved = ::realpath(native.constData(), nullptr)) {
            m_target = resolved;
            std::free(resolved);
        }
    }
    if (existing && old.st_nlink > 1)
        return openInPlace();
    return openTemporary(existing, old);
}

std::optional<QString> SettingsFile::Writer::openTemporary(bool existing, const struct stat& old)
{
    const qsizetype slash = m_target.lastIndexOf('/');
    QByteArray pattern = folderOf(m_target) + "/." + m_target.mid(slash + 1) + ".XXXXXX";
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        if (existing && folderRefuses(error))
            return openInPlace();
        return failure(error);
    }
    m_temporary = pattern;
    if (!existing) {
        if (::fchmod(m_fd, creationMode()) != 0) {
            const int error = errno;
            discard();
            return failure(error);
        }
        return std::nullopt;
    }
    const bool sameOwner = old.st_uid == ::geteuid() && old.st_gid == ::getegid();
    // The owner first: changing it may clear the set-id bits that the mode then puts back.
    if ((!sameOwner && ::fchown(m_fd, old.st_uid, old.st_gid) != 0) ||
        ::fchmod(m_fd, old.st_mode & 07777) != 0) {
        discard();
        return openInPlace();
    }
    return std::nullopt;
}

std::optional<QString> SettingsFile::Writer::openInPlace()
{
    m_inPlace = true;
    m_fd = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return failure(errno);
    struct stat status
    {
    };
    // Another program may have put something else there since the look before.
    if (::fstat(m_fd, &status) != 0) {
        const int error = errno;
        discard();
        return failure(error);
    }
    if (!S_ISREG(status.st_mode)) {
        discard();
        return notRegularFile(m_path, status.st_mode);
    }
    return std::nullopt;
}

std::optional<QString> SettingsFile::Writer::commit(const SettingsImage& image)
{
    if (m_fd < 0)
        return failure(EBADF);
    std::size_t done = 0;
    while (done < image.size()) {
        const ssize_t written =
            ::pwrite(m_fd, image.data() + done, image.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            discard();
            return failure(error);
        }
        done += static_cast<std::size_t>(written);
    }
    if ((m_inPlace && ::ftruncate(m_fd, static_cast<off_t>(image.size())) != 0) || ::fsync(m_fd) != 0) {
        const int error = errno;
        discard();
        return failure(error);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        discard();
        return failure(error);
    }
    if (m_inPlace)
        return std::nullopt;
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        const int error = errno;
        discard();
        return failure(error);
    }
    m_temporary.clear();
    return std::nullopt;
}
