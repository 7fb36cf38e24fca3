/*
 * Writes command output through SettingsFile, either to a named path or to standard output for
 * "-". Every write first asks terminalRefusal whether the destination is a terminal, and binary
 * bytes are kept from a terminal unless force is set. refusedAtTerminal lets a command check the
 * same thing up front and print it.
 */
#include "tools/cli/SettingsOutput.h"

#include "settings/FileName.h"
#include "settings/SettingsFileWriter.h"
#include "tools/cli/Console.h"

#include <sys/stat.h>
#include <unistd.h>

bool SettingsOutput::isStandardOutput(const QString& path)
{
    return SettingsFile::isStandardOutput(path);
}

// force skips every check. Otherwise only a terminal gets a refusal: standard output when isatty
// says so, or a named path that is a character device.
std::optional<QString> SettingsOutput::terminalRefusal(const QString& path, bool force)
{
    if (force)
        return std::nullopt;
    QString shown = QStringLiteral("standard output");
    if (isStandardOutput(path)) {
        if (::isatty(STDOUT_FILENO) == 0)
            return std::nullopt;
    } else {
        struct stat status
        {
        };
        // A path that cannot be stat'ed or is no character device gets no refusal here; any error
        // it has is left for the write itself to report.
        if (::stat(FileName::encode(path).constData(), &status) != 0 || !S_ISCHR(status.st_mode))
            return std::nullopt;
        // The path is opened through the same writer the output would use. It is refused only when
        // probe.open() is false and the probe reports a terminal.
        SettingsFile::Writer probe(path);
        if (probe.open() || !probe.isTerminal())
            return std::nullopt;
        shown = QStringLiteral("\"%1\"").arg(path);
    }
    return QStringLiteral("binary data not written to %1, a terminal; --force writes it all the same")
        .arg(shown);
}

std::optional<QString> SettingsOutput::write(const QString& path, const SettingsImage& image, bool force)
{
    // The image's raw bytes are passed as a view to the byte overload, so both overloads apply the
    // same refusal.
    return write(
        path,
        QByteArrayView(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size())),
        force);
}

bool SettingsOutput::refusedAtTerminal(const QString& path, bool force)
{
    const std::optional<QString> refusal = terminalRefusal(path, force);
    if (refusal)
        Console::error(*refusal);
    return refusal.has_value();
}

std::optional<QString> SettingsOutput::write(const QString& path, QByteArrayView bytes, bool force)
{
    // The refusal is checked before the write, so nothing reaches a refused destination.
    if (std::optional<QString> refusal = terminalRefusal(path, force))
        return refusal;
    return SettingsFile::writeOutput(path, bytes);
}
