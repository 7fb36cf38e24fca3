#pragma once

#include "settings/SettingsImage.h"
#include "tools/cli/ExitCode.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

// What make starts from, told by what the bytes hold: a JSON document such as show --json prints
// (it begins with '{', after blanks or a byte-order mark), or a settings file of at most 127
// bytes, taken as the window loads one: its bytes over an all-zero image.
namespace MakeSource {

struct Source
{
    SettingsImage image{};
    // For a settings file: how many bytes it held.
    std::optional<std::size_t> fileSize;
    // For a file shorter than an image: the warning that the rest reads as zero.
    std::optional<QString> warning;
};

struct Failure
{
    ExitCode code = ExitCode::UsageError;
    QString message;
};

// shown: how messages name where the bytes came from ("shop.vfd" in quotes, standard input).
std::variant<Source, Failure> fromBytes(const QByteArray& bytes, const QString& shown);

} // namespace MakeSource
