#include "tools/cli/commands/Commands.h"

#include "tools/cli/Console.h"
#include "tools/cli/FieldOptions.h"
#include "tools/cli/SettingsInput.h"
#include "tools/cli/SettingsJson.h"
#include "tools/cli/SettingsOutput.h"
#include "tools/cli/SourceFile.h"

#include <algorithm>

namespace {

struct Failure
{
    ExitCode code;
    QString message;
};

// What make starts from; fileSize only for a settings file.
struct Source
{
    SettingsImage image;
    std::optional<std::size_t> fileSize;
};

std::variant<Source, Failure> sourceImage(const QString& path)
{
    if (path.isEmpty())
        return Source{factoryDefaultImage(), std::nullopt};
    const auto contents = SourceFile::read(path);
    if (const QString* failure = std::get_if<QString>(&contents))
        return Failure{ExitCode::IoError, *failure};
    const auto& bytes = std::get<QByteArray>(contents);
    const QString shown = SettingsInput::shownName(path);

    if (SettingsJson::looksLikeJson(bytes)) {
        auto image = SettingsJson::read(bytes);
        if (const QString* problem = std::get_if<QString>(&image))
            return Failure{ExitCode::UsageError, QStringLiteral("%1: %2").arg(shown, *problem)};
        return Source{std::get<SettingsImage>(image), std::nullopt};
    }
    if (bytes.size() > static_cast<qsizetype>(kImageSize))
        return Failure{ExitCode::UsageError,
                       QStringLiteral("%1 is neither a settings file (at most %2 bytes; it holds %3) nor a "
                                      "JSON document (which begins with '{')")
                           .arg(shown)
                           .arg(kImageSize)
                           .arg(bytes.size())};
    // As the window loads a file: its bytes over an all-zero image.
    if (bytes.size() < static_cast<qsizetype>(kImageSize))
        Console::error(QStringLiteral("%1 holds %2 of %3 bytes; the rest reads as zero")
                           .arg(shown)
                           .arg(bytes.size())
                           .arg(kImageSize));
    SettingsImage image{};
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return Source{image, static_cast<std::size_t>(bytes.size())};
}

} // namespace

ExitCode runMake(const CliOptions& options)
{
    if (const std::optional<QString> refusal =
            SettingsOutput::terminalRefusal(options.output, options.force)) {
        Console::error(*refusal);
        return ExitCode::UsageError;
    }
    auto source = sourceImage(options.from);
    if (const Failure* failure = std::get_if<Failure>(&source)) {
        Console::error(failure->message);
        return failure->code;
    }
    auto& [image, fileSize] = std::get<Source>(source);
    if (const std::optional<QString> problem = FieldOptions::apply(options.fields, image)) {
        Console::error(*problem);
        return ExitCode::UsageError;
    }
    if (fileSize) {
        if (SettingsInput::reportFault(options.from, SettingsInput::Image{image, *fileSize}))
            return ExitCode::Refused;
    } else if (const std::optional<QString> fault = SettingsInput::fault(image)) {
        Console::err(*fault);
        return ExitCode::Refused;
    }
    if (const std::optional<QString> failure = SettingsOutput::write(options.output, image, options.force)) {
        Console::error(*failure);
        return ExitCode::IoError;
    }
    return ExitCode::Success;
}
