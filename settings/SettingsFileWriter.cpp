#include "settings/SettingsFileWriter.h"

#include "settings/FileName.h"
#include "settings/NotRegularFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// As many links in a row as the kernel itself follows.
constexpr int kMaxLinkHops = 40;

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

// Where a chain of links ends, whether or not anything is there yet; the error of a chain that
// does not end.
std::pair<QByteArray, int> endOfLinks(const QByteArray& path)
{
    QByteArray current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat status
        {
        };
        if (::lstat(current.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return {current, 0};
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length =
            ::readlink(current.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0)
            return {current, errno};
        target.truncate(length);
        current = target.startsWith('/') ? target : folderOf(current) + '/' + target;
    }
    return {current, ELOOP};
}

// Every byte, from the start of a fresh file or wherever a stream stands; the error, or 0.
int writeAll(int fd, QByteArrayView bytes, bool positioned)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const char* from = bytes.data() + done;
        const auto left = static_cast<std::size_t>(bytes.size() - done);
        const ssize_t written =
            positioned ? ::pwrite(fd, from, left, static_cast<off_t>(done)) : ::write(fd, from, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += written;
    }
    return 0;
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
    m_regular = true;
    m_terminal = false;
    // A link is followed: the file it leads to gets the contents, and the link stays a link.
    const auto [target, linkError] = endOfLinks(FileName::encode(m_path));
    if (linkError != 0)
        return failure(linkError);
    m_target = target;
    struct stat old
    {
    };
    const bool existing = ::stat(m_target.constData(), &old) == 0;
    if (!existing && errno != ENOENT)
        return failure(errno);
    if (existing && (S_ISDIR(old.st_mode) || S_ISSOCK(old.st_mode)))
        return notRegularFile(m_path, old.st_mode);
    if (existing && !S_ISREG(old.st_mode))
        return openInPlace(false);
    if (existing && old.st_nlink > 1)
        return openInPlace(true);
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
            return openInPlace(true);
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
        return openInPlace(true);
    }
    return std::nullopt;
}

std::optional<QString> SettingsFile::Writer::openInPlace(bool regular)
{
    m_inPlace = true;
    m_regular = regular;
    // Non-blocking, so that neither a pipe without a reader nor a modem line waiting for its
    // carrier can hold the open.
    m_fd = ::open(m_target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0) {
        if (errno == ENXIO && !regular)
            return QStringLiteral("Cannot save \"%1\": no program reads from the pipe").arg(m_path);
        return failure(errno);
    }
    struct stat status
    {
    };
    // Another program may have put something else there since the look before.
    if (::fstat(m_fd, &status) != 0) {
        const int error = errno;
        discard();
        return failure(error);
    }
    if (regular && !S_ISREG(status.st_mode)) {
        discard();
        return notRegularFile(m_path, status.st_mode);
    }
    m_regular = S_ISREG(status.st_mode);
    m_terminal = ::isatty(m_fd) != 0;
    if (!m_regular)
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    return std::nullopt;
}

std::optional<QString> SettingsFile::Writer::commit(const SettingsImage& image)
{
    return commit(
        QByteArrayView(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size())));
}

std::optional<QString> SettingsFile::Writer::commit(QByteArrayView bytes)
{
    if (m_fd < 0)
        return failure(EBADF);
    if (const int error = writeAll(m_fd, bytes, m_regular); error != 0) {
        discard();
        return failure(error);
    }
    // A pipe or a device has no size to cut and nothing to sync.
    if (m_regular &&
        ((m_inPlace && ::ftruncate(m_fd, static_cast<off_t>(bytes.size())) != 0) || ::fsync(m_fd) != 0)) {
        const int error = errno;
        discard();
        return failure(error);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && m_regular) {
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

bool SettingsFile::isStandardOutput(const QString& path)
{
    return path == QLatin1String("-");
}

std::optional<QString> SettingsFile::writeOutput(const QString& path, QByteArrayView bytes)
{
    if (!isStandardOutput(path)) {
        Writer file(path);
        if (std::optional<QString> failure = file.open())
            return failure;
        return file.commit(bytes);
    }
    // After whatever lines of text are still buffered, so that both arrive in the order written.
    std::fflush(stdout);
    if (const int error = writeAll(STDOUT_FILENO, bytes, false); error != 0)
        return QStringLiteral("Cannot write standard output: %1")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    return std::nullopt;
}
