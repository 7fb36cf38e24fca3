/*
 * Decides what make starts from by looking at the bytes. A JSON document is handed to
 * SettingsJson. Anything else is taken as a raw settings file copied over an all-zero image, with
 * a warning when it is short.
 */
#include "tools/cli/MakeSource.h"

#include "tools/cli/SettingsJson.h"

#include <algorithm>

std::variant<MakeSource::Source, MakeSource::Failure> MakeSource::fromBytes(const QByteArray& bytes,
                                                                            const QString& shown)
{
    // JSON is checked first, so a JSON document of any length is parsed and never taken as raw
    // bytes; a problem reading it becomes a usage error prefixed with shown.
    if (SettingsJson::looksLikeJson(bytes)) {
        auto image = SettingsJson::read(bytes);
        if (const QString* problem = std::get_if<QString>(&image))
            return Failure{ExitCode::UsageError, QStringLiteral("%1: %2").arg(shown, *problem)};
        // A JSON source carries neither a file size nor a warning.
        return Source{std::get<SettingsImage>(image), std::nullopt, std::nullopt};
    }
    if (bytes.size() > static_cast<qsizetype>(kImageSize))
        return Failure{ExitCode::UsageError,
                       QStringLiteral("%1 is neither a settings file (at most %2 bytes; it holds %3) nor a "
                                      "JSON document (which begins with '{')")
                           .arg(shown)
                           .arg(kImageSize)
                           .arg(bytes.size())};
    Source source;
    // The length was checked above, so the copy fits, and bytes beyond it stay zero from Source's
    // value-initialized image.
    std::copy(bytes.begin(), bytes.end(), source.image.begin());
    source.fileSize = static_cast<std::size_t>(bytes.size());
    // Empty input also lands here: an all-zero image with the warning that it holds 0 bytes.
    if (bytes.size() < static_cast<qsizetype>(kImageSize))
        source.warning = QStringLiteral("%1 holds %2 of %3 bytes; the rest reads as zero")
                             .arg(shown)
                             .arg(bytes.size())
                             .arg(kImageSize);
    return source;
}
