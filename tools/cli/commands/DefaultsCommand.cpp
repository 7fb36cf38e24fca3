/*
 * Implements defaults: writes the factory default image to the output. A terminal is refused
 * unless the write is forced, and a write failure exits with IoError.
 */
#include "tools/cli/commands/Commands.h"

#include "tools/cli/Console.h"
#include "tools/cli/SettingsOutput.h"

ExitCode runDefaults(const CliOptions& options)
{
    if (SettingsOutput::refusedAtTerminal(options.output, options.force))
        return ExitCode::UsageError;
    if (const std::optional<QString> failure =
            SettingsOutput::write(options.output, factoryDefaultImage(), options.force)) {
        Console::error(*failure);
        return ExitCode::IoError;
    }
    return ExitCode::Success;
}
