#pragma once

#include "settings/SettingsImage.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace SettingsFile {

// A save in two steps: open() finds out whether the file can be written at all, before anything
// that depends on the save is done; commit() then writes the image.
//
// Where it can, the save writes a temporary file beside the old one and renames it over it, so
// that the file is the new image or the old one whatever happens. The temporary is given the old
// file's owner and mode first, so that root saving a user's file leaves it the user's. When that
// is not possible (another owner this user cannot give, a folder this user cannot write to), or
// the file has other names (hard links) that must see the new image too, the file is written in
// place instead: opened at once, and overwritten and cut to size only once the image is known.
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

private:
    std::optional<QString> openTemporary(bool existing, const struct stat& old);
    std::optional<QString> openInPlace();
    QString failure(int error) const;
    void discard();

    QString m_path;
    QByteArray m_target;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_inPlace = false;
};

} // namespace SettingsFile
