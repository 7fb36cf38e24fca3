#include "tools/cli/SettingsOutput.h"

#include "settings/SettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool SettingsOutput::isStandardOutput(const QString& path)
{
    return path == QLatin1String("-");
}

std::optional<QString> SettingsOutput::write(const QString& path, const SettingsImage& image)
{
    if (!isStandardOutput(path))
        return SettingsFile::write(path, image);
    // Through the same stream as the lines of text, so that both arrive in the order written.
    errno = 0;
    if (std::fwrite(image.data(), 1, image.size(), stdout) != image.size() || std::fflush(stdout) != 0) {
        const int error = errno != 0 ? errno : EIO;
        std::clearerr(stdout);
        return QStringLiteral("Cannot write standard output: %1")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    return std::nullopt;
}
