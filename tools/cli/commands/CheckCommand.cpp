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
    if (const std::optional<QString> fault =
            SettingsInput::fault(std::get<SettingsInput::Image>(input).image)) {
        Console::err(*fault);
        return ExitCode::Refused;
    }
    Console::out(QStringLiteral("OK"));
    return ExitCode::Success;
}
