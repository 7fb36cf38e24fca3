/*
 * Loads settings bytes from a named file or from standard input and lays them over a zeroed image,
 * recording how many bytes the source really held. Failures carry an exit code as well as a
 * message. readOrReport prints the message for its callers. fault, notSettingsFile and reportFault
 * then judge the loaded image, adding a "not a settings file" line before the fault when the size
 * or header makes another kind of file likely.
 */
#include "tools/cli/SettingsInput.h"

#include "settings/SettingsFile.h"

#include "settings/FileName.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path "-" selects standard input here and in shownName.
const QString kStandardInput = QStringLiteral("-");

std::variant<std::vector<std::uint8_t>, SettingsInput::Failure> readBytes(const QString& path)
{
    // Standard input is read as one stream, so only its length can be checked. Anything over
    // kImageSize bytes is refused rather than treated as an I/O error.
    if (path == kStandardInput) {
        auto contents = SettingsFile::readStream(STDIN_FILENO, SettingsInput::shownName(path));
        if (const QString* failure = std::get_if<QString>(&contents))
            return SettingsInput::Failure{ExitCode::IoError, *failure};
        auto& bytes = std::get<std::vector<std::uint8_t>>(contents);
        if (bytes.size() > kImageSize)
            return SettingsInput::Failure{
                ExitCode::Refused,
                QStringLiteral("Cannot load standard input: it holds more than %1 bytes, and a settings "
                               "file holds at most %1")
                    .arg(kImageSize)};
        return std::move(bytes);
    }

    auto contents = SettingsFile::read(path);
    if (const QString* failure = std::get_if<QString>(&contents)) {
        // The file was there and readable; what it holds is simply not a settings image.
        struct stat status
        {
        };
        // A regular file longer than kImageSize is refused, while every other failure counts as an
        // I/O error. When stat itself fails, tooLong is false and the result is IoError.
        const bool tooLong = ::stat(FileName::encode(path).constData(), &status) == 0 &&
                             S_ISREG(status.st_mode) && status.st_size > static_cast<off_t>(kImageSize);
        return SettingsInput::Failure{tooLong ? ExitCode::Refused : ExitCode::IoError, *failure};
    }
    return std::move(std::get<std::vector<std::uint8_t>>(contents));
}

} // namespace

std::variant<SettingsInput::Image, SettingsInput::Failure> SettingsInput::read(const QString& path)
{
    const auto contents = readBytes(path);
    if (const Failure* failure = std::get_if<Failure>(&contents))
        return *failure;
    const auto& bytes = std::get<std::vector<std::uint8_t>>(contents);
    // result.image starts all zero, so for a short source every byte past the copied ones stays
    // zero.
    Image result;
    std::copy(bytes.begin(), bytes.end(), result.image.begin());
    // The true source length is kept so notSettingsFile can tell a short file from a full-size
    // one.
    result.fileSize = bytes.size();
    return result;
}

std::variant<SettingsInput::Image, ExitCode> SettingsInput::readOrReport(const QString& path)
{
    auto input = read(path);
    if (const auto* failure = std::get_if<Failure>(&input)) {
        Console::error(failure->message);
        return failure->code;
    }
    // The image is moved out of the variant rather than copied.
    return std::get<Image>(std::move(input));
}

QString SettingsInput::shownName(const QString& path)
{
    // For example "shop.vfd" is shown with its quotes, and "-" is shown as standard input.
    return path == kStandardInput ? QStringLiteral("standard input") : QStringLiteral("\"%1\"").arg(path);
}

std::optional<QString> SettingsInput::fault(const SettingsImage& image)
{
    // Only the first fault located is described. An image with no fault gives nothing.
    if (const std::optional<ImageFaultSite> site = locateImageFault(image))
        return QString::fromStdString(describeImageFault(*site));
    return std::nullopt;
}

std::optional<QString> SettingsInput::notSettingsFile(const QString& path, const Image& loaded)
{
    // No line is given when the image passes its checks, or when the file is exactly kImageSize
    // bytes and starts with kImageHeader. That is, it looks like a settings file that merely holds
    // bad values.
    if (!fault(loaded.image) ||
        (loaded.fileSize == kImageSize && loaded.image[ImageOffset::Header] == kImageHeader))
        return std::nullopt;
    return QStringLiteral("%1 is not a settings file (%2 bytes)").arg(shownName(path)).arg(loaded.fileSize);
}

bool SettingsInput::reportFault(const QString& path, const Image& loaded)
{
    const std::optional<QString> problem = fault(loaded.image);
    if (!problem)
        return false;
    // The "not a settings file" line, where it applies, goes out before the fault itself.
    if (const std::optional<QString> kind = notSettingsFile(path, loaded))
        Console::error(*kind);
    Console::err(*problem);
    return true;
}
