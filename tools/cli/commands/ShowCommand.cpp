/*
 * Reads a settings file and prints its description as text or JSON, and can also write a PNG
 * preview of it. A PNG target that would go to a terminal is refused before the file is read. A
 * file shorter than a full image is noted but still described, with its missing bytes read as
 * zero. A file that fails its checks is still described, but gets no PNG and ends with Refused.
 */
#include "tools/cli/commands/Commands.h"

#include "tools/cli/Console.h"
#include "tools/cli/ImageReport.h"
#include "tools/cli/PreviewPng.h"
#include "tools/cli/SettingsInput.h"
#include "tools/cli/SettingsOutput.h"

#include <algorithm>

ExitCode runShow(const CliOptions& options)
{
    if (!options.png.isEmpty() && SettingsOutput::refusedAtTerminal(options.png, options.force))
        return ExitCode::UsageError;
    const auto input = SettingsInput::readOrReport(options.file);
    if (const auto* code = std::get_if<ExitCode>(&input))
        return *code;
    const auto& loaded = std::get<SettingsInput::Image>(input);
    // Only a note: the description below still covers the whole image, and the exit code is not
    // changed by it.
    if (loaded.fileSize < kImageSize)
        Console::error(QStringLiteral("%1 holds %2 of %3 bytes; the rest reads as zero")
                           .arg(SettingsInput::shownName(options.file))
                           .arg(loaded.fileSize)
                           .arg(kImageSize));
    const std::string report =
        options.json ? ImageReport::json(loaded.image) : ImageReport::text(loaded.image);
    // With --png - the picture is standard output, and the description goes beside it, as get -o -
    // puts its result line.
    if (SettingsOutput::isStandardOutput(options.png))
        Console::errText(QString::fromStdString(report));
    else
        Console::outText(QString::fromStdString(report));
    // Runs after the description is printed, so a faulty file is still shown in full before the
    // refusal.
    if (SettingsInput::reportFault(options.file, loaded)) {
        if (!options.png.isEmpty())
            Console::error(QStringLiteral("\"%1\" not written: the file fails its checks").arg(options.png));
        return ExitCode::Refused;
    }
    if (!options.png.isEmpty()) {
        if (const std::optional<QString> failure =
                PreviewPng::write(loaded.image, options.png, std::max(options.scale, 1), options.force)) {
            Console::error(*failure);
            return ExitCode::IoError;
        }
    }
    return ExitCode::Success;
}
