#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// File names as the bytes the system gives and takes. Qt reads every name as UTF-8 and turns
// bytes that are not into U+FFFD, so "caf\xe9.vfd" would come back as another file. Here each
// such byte is kept as the lone surrogate U+DC80 to U+DCFF and turned back into the same byte,
// so that any name survives the trip through a QString; a UTF-8 name is simply its text. Every
// name the command line is given is decoded here once, and encoded here again right before the
// system call that uses it: no QFile or QFileInfo sees such a name.
namespace FileName {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& name);

// The name with every link and . or .. resolved, as the system resolves it (QFileInfo would
// resolve another name for one that is not UTF-8); empty when it leads nowhere.
QString canonical(const QString& name);

// What the name stands for (stat, following links): the device number of a device and the
// file's own number; nothing when it leads nowhere.
struct Identity
{
    unsigned long long device = 0; // st_rdev: the same device under any name
    unsigned long long inode = 0;
    bool isCharacterDevice = false;
};
std::optional<Identity> identify(const QString& name);

} // namespace FileName
