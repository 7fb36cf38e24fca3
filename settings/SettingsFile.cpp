/*
 * Loads and saves .vfd settings images. read() opens the path without blocking and refuses
 * anything whose fstat mode is not a regular file. It then hands the descriptor to readStream(),
 * which stops one byte past an image, so an oversized file is caught without being read whole;
 * read() turns that extra byte into a size message. write() makes a Writer, calls open() first,
 * and calls commit() only if open() reported no failure. Descriptor closes the file on every
 * return from read().
 */
#include "settings/SettingsFile.h"

#include "settings/BlockingRead.h"
#include "settings/FileName.h"
#include "settings/NotRegularFile.h"
#include "settings/SettingsFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("\"%1\"").arg(path);
}

// Gives, for example, "Cannot open "a.vfd": " followed by the system's wording for the error
// number the caller captured.
QString systemError(const char* what, const QString& path, int error)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromLatin1(what), quoted(path), QString::fromLocal8Bit(std::strerror(error)));
}

// Closes the descriptor on every path out of read().
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        // A failed open leaves -1, which is never closed.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::variant<std::vector<std::uint8_t>, QString> SettingsFile::read(const QString& path)
{
    const QByteArray native = FileName::encode(path);
    // Non-blocking, so that opening a FIFO with no writer cannot hang the window.
    const Descriptor file(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return systemError("Cannot open", path, errno);

    struct stat status
    {
    };
    // Checks the open descriptor rather than the name, so the type seen is that of the file
    // actually read.
    if (::fstat(file.get(), &status) != 0)
        return systemError("Cannot read", path, errno);
    if (!S_ISREG(status.st_mode))
        return notRegularFile(path, status.st_mode);

    auto contents = readStream(file.get(), quoted(path));
    if (std::holds_alternative<QString>(contents))
        return contents;
    auto& bytes = std::get<std::vector<std::uint8_t>>(contents);
    const std::size_t filled = bytes.size();
    // readStream stops at kImageSize + 1 bytes, so this branch means exactly one byte too many was
    // read.
    if (filled > kImageSize) {
        // A size below what was read is stale (the file grew) or made up (/proc): no figure then.
        const QString size = status.st_size >= static_cast<off_t>(filled)
                                 ? QStringLiteral("%1 bytes").arg(status.st_size)
                                 : QStringLiteral("more than %1 bytes").arg(kImageSize);
        return QStringLiteral("Cannot load %1: it holds %2, and a settings file holds at most %3")
            .arg(quoted(path), size)
            .arg(kImageSize);
    }
    return contents;
}

std::variant<std::vector<std::uint8_t>, QString> SettingsFile::readStream(int descriptor,
                                                                          const QString& shownName)
{
    // One byte of room beyond an image: a full 127-byte file ends at 127, and a longer one fills
    // the 128th byte.
    std::vector<std::uint8_t> bytes(kImageSize + 1);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // Loops because one read may return fewer bytes than asked.
        const ssize_t got = blockingRead(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            return QStringLiteral("Cannot read %1: %2")
                .arg(shownName, QString::fromLocal8Bit(std::strerror(errno)));
        }
        // End of stream: a shorter input is kept at its length, and an empty one gives zero bytes.
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

std::optional<QString> SettingsFile::write(const QString& path, const SettingsImage& image)
{
    Writer file(path);
    // On a failed open nothing has been written, and commit is skipped.
    if (std::optional<QString> failure = file.open())
        return failure;
    return file.commit(image);
}
