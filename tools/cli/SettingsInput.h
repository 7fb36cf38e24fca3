#pragma once

#include "settings/SettingsImage.h"
#include "tools/cli/Console.h"
#include "tools/cli/ExitCode.h"

#include <QString>
#include <optional>
#include <variant>

// A settings file taken as "Load" takes it right after start: its bytes over an all-zero image,
// so a short file stands for its own bytes followed by zeros. The name - is standard input.
namespace SettingsInput {

struct Image
{
    SettingsImage image{};
    std::size_t fileSize = 0;
};

struct Failure
{
    ExitCode code = ExitCode::IoError;
    QString message;
};

// A file that cannot be read, or is no regular file, is an I/O error; a longer file is refused.
std::variant<Image, Failure> read(const QString& path);
// The same, with a failure's message already printed: what every command that reads a file wants.
std::variant<Image, ExitCode> readOrReport(const QString& path);

// How messages name the file: "shop.vfd" in quotes, or standard input.
QString shownName(const QString& path);

// The first fault of an image with its byte, as check prints it; nothing for a good image.
std::optional<QString> fault(const SettingsImage& image);

// For a file that fails its checks and is not 127 bytes or lacks the header, most likely another
// kind of file altogether: "\"notes.txt\" is not a settings file (12 bytes)"; nothing otherwise.
std::optional<QString> notSettingsFile(const QString& path, const Image& loaded);

// Prints why a file fails its checks, the line above first where it applies, and returns true;
// returns false for a file that passes them.
bool reportFault(const QString& path, const Image& loaded);

} // namespace SettingsInput
