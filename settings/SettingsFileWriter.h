#pragma once

#include "settings/SettingsImage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace SettingsFile {

// The one way this program writes a file: settings files from the window and the command line,
// pictures, anything else. A save in two steps: open() finds out whether the file can be written
// at all, before anything that depends on the save is done; commit() then writes the bytes.
//
// Where it can, the save writes a temporary file beside the old one and renames it over it, so
// that the file is the new contents or the old ones whatever happens. The temporary is given the
// old file's owner, group and mode first, so that root saving a user's file leaves it the user's.
// When that is not possible (another owner this user cannot give, a folder this user cannot write
// to), or the file has other names (hard links) that must see the new contents too, the file is
// written in place instead: opened at once, and overwritten and cut to size only once the
// contents are known.
//
// A symbolic link is followed, also to a file that does not exist yet, which is then made; the
// link stays a link. A pipe, a device or a terminal is written in place, never replaced; a pipe
// that no program reads is refused rather than waited for. A folder or a socket is refused.
class Writer
{
public:
    explicit Writer(QString path);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Returns the failure, naming the file and the cause, or nothing. The file is unchanged.
    std::optional<QString> open();
    // After a successful open() only. Returns the failure, or nothing.
    std::optional<QString> commit(const SettingsImage& image);
    std::optional<QString> commit(QByteArrayView bytes);

    // After a successful open(): the file is a terminal, where binary contents make no sense.
    bool isTerminal() const { return m_terminal; }

private:
    std::optional<QString> openTemporary(bool existing, const struct stat& old);
    std::optional<QString> openInPlace(bool regular);
    QString failure(int error) const;
    void discard();

    QString m_path;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_inPlace = false;
    bool m_regular = true;
    bool m_terminal = false;
};

// The name that stands for standard output wherever the command line writes a file.
bool isStandardOutput(const QString& path);

// Writes bytes to path through a Writer, or to standard output for the name -. Returns the
// failure, or nothing.
std::optional<QString> writeOutput(const QString& path, QByteArrayView bytes);

} // namespace SettingsFile
