/*
 * Reads a whole source file into memory, or says why it cannot. "-" reads standard input. Any
 * other path is opened without blocking, checked on its open descriptor to be a regular file, and
 * read in chunks until end of file. More than SourceFile::kMaxSize bytes is refused.
 */
#include "tools/cli/SourceFile.h"

#include "tools/cli/SettingsInput.h"

#include "settings/BlockingRead.h"
#include "settings/FileName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds messages such as "Cannot open \"shop.vfd\": " followed by the system's text for error.
QString systemError(const char* what, const QString& shown, int error)
{
    return QStringLiteral("%1 %2: %3")
        .arg(QString::fromLatin1(what), shown, QString::fromLocal8Bit(std::strerror(error)));
}

std::variant<QByteArray, QString> readAll(int descriptor, const QString& shown)
{
    QByteArray bytes;
    char buffer[4096];
    // The loop goes on while at most kMaxSize bytes are held. A source of exactly kMaxSize bytes
    // is still accepted, because the next read returns 0. One more byte leaves the loop and is
    // refused.
    while (bytes.size() <= SourceFile::kMaxSize) {
        const ssize_t got = blockingRead(descriptor, buffer, sizeof buffer);
        if (got < 0)
            return systemError("Cannot read", shown, errno);
        // A read of 0 bytes is end of file, and what has been gathered is returned.
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
    return QStringLiteral("Cannot use %1: it holds more than %2 bytes").arg(shown).arg(SourceFile::kMaxSize);
}

std::variant<QByteArray, QString> readRegular(int descriptor, const QString& shown)
{
    struct stat status
    {
    };
    // The check is made on the opened descriptor rather than on the path, so it describes the very
    // file that will be read.
    if (::fstat(descriptor, &status) != 0)
        return systemError("Cannot read", shown, errno);
    // Directories, devices and FIFOs are refused here, before any read.
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("Cannot use %1: it is not a regular file").arg(shown);
    return readAll(descriptor, shown);
}

} // namespace

std::variant<QByteArray, QString> SourceFile::read(const QString& path)
{
    const QString shown = SettingsInput::shownName(path);
    // Standard input skips the regular-file check, so a pipe works there.
    if (path == QLatin1String("-"))
        return readAll(STDIN_FILENO, shown);

    // Non-blocking, so that a FIFO put in the file's place cannot hang the open.
    const int descriptor =
        ::open(FileName::encode(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return systemError("Cannot open", shown, errno);
    // The descriptor is closed whether the read succeeded or failed, and only then is the result
    // returned.
    auto contents = readRegular(descriptor, shown);
    ::close(descriptor);
    return contents;
}
