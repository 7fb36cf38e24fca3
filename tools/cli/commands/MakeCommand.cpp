/*
 * Implements make: starts from the factory defaults or a source file, applies the field options,
 * checks the result and writes it to the output. When the source gives a file size, the check goes
 * through reportFault with that size. Otherwise only the bare fault text is printed. Every failure
 * is reported before anything is written.
 */
#include "tools/cli/commands/Commands.h"

#include "tools/cli/Console.h"
#include "tools/cli/FieldOptions.h"
#include "tools/cli/MakeSource.h"
#include "tools/cli/SettingsInput.h"
#include "tools/cli/SettingsOutput.h"
#include "tools/cli/SourceFile.h"

#include <algorithm>

namespace {

std::variant<MakeSource::Source, MakeSource::Failure> sourceImage(const QString& path)
{
    // With no --from, make uses the defaults, with no file size and no warning.
    if (path.isEmpty())
        return MakeSource::Source{factoryDefaultImage(), std::nullopt, std::nullopt};
    const auto contents = SourceFile::read(path);
    if (const QString* failure = std::get_if<QString>(&contents))
        return MakeSource::Failure{ExitCode::IoError, *failure};
    return MakeSource::fromBytes(std::get<QByteArray>(contents), SettingsInput::shownName(path));
}

} // namespace

ExitCode runMake(const CliOptions& options)
{
    if (SettingsOutput::refusedAtTerminal(options.output, options.force))
        return ExitCode::UsageError;
    auto source = sourceImage(options.from);
    if (const auto* failure = std::get_if<MakeSource::Failure>(&source)) {
        Console::error(failure->message);
        return failure->code;
    }
    // The structured binding refers into source, so the field options below change that image in
    // place.
    auto& [image, fileSize, warning] = std::get<MakeSource::Source>(source);
    if (warning)
        Console::error(*warning);
    // The fields are applied before the fault check, so an option can either repair a fault or
    // cause one.
    if (const std::optional<QString> problem = FieldOptions::apply(options.fields, image)) {
        Console::error(*problem);
        return ExitCode::UsageError;
    }
    // The file size exists only for a file source, so only then does reportFault get a size to
    // judge.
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
