#pragma once

#include <QByteArray>
#include <QString>

// File names as the bytes the system gives and takes. Qt reads every name as UTF-8 and turns
// bytes that are not into U+FFFD, so "caf\xe9.vfd" would come back as another file. Here each
// such byte is kept as the lone surrogate U+DC80 to U+DCFF and turned back into the same byte,
// so that any name survives the trip through a QString; a UTF-8 name is simply its text.
namespace FileName {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& name);

} // namespace FileName
