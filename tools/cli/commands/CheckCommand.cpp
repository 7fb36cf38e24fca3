#include "tools/cli/commands/Commands.h"

#include "tools/cli/Console.h"
#include "tools/cli/SettingsInput.h"

ExitCode runCheck(const CliOptions& options)
{
    const auto input = SettingsInput::read(options.file);
    if (const auto* failure = std::get_if<SettingsInput::Failure>(&input)) {
        Console::error(failure->message);
        return failure->code;
    }
    if (SettingsInput::reportFault(options.file, std::get<SettingsInput::Image>(input)))
        return ExitCode::Refused;
    Console::out(QStringLiteral("OK"));
    return ExitCode::Success;
}
