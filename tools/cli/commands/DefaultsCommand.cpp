#include "tools/cli/commands/Commands.h"

#include "tools/cli/Console.h"
#include "tools/cli/SettingsOutput.h"

ExitCode runDefaults(const CliOptions& options)
{
    if (const std::optional<QString> refusal =
            SettingsOutput::terminalRefusal(options.output, options.force)) {
        Console::error(*refusal);
        return ExitCode::UsageError;
    }
    if (const std::optional<QString> failure =
            SettingsOutput::write(options.output, factoryDefaultImage(), options.force)) {
        Console::error(*failure);
        return ExitCode::IoError;
    }
    return ExitCode::Success;
}
