#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

// The whole of a small input whose kind is told by what it holds: a regular file, or standard
// input for the name -. Anything else (a folder, a pipe by name, a device) is refused unread, so
// that it cannot block.
namespace SourceFile {

inline constexpr qsizetype kMaxSize = 1024 * 1024;

// The bytes, or the failure naming the file; a file larger than kMaxSize is refused too.
std::variant<QByteArray, QString> read(const QString& path);

} // namespace SourceFile
