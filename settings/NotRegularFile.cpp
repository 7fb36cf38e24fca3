/*
 * Builds the one-line refusal for a path whose stat mode shows something other than a regular
 * file, choosing a word for the kind of node from the mode bits.
 */
#include "settings/NotRegularFile.h"

#include <sys/stat.h>

QString SettingsFile::notRegularFile(const QString& path, unsigned mode)
{
    // Tested in this order; any type not named here falls through to the general wording.
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a pipe"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "not a regular file";
    return QStringLiteral("Cannot use \"%1\": it is %2, not a settings file")
        .arg(path, QString::fromLatin1(kind));
}
