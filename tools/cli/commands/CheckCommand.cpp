/*
 * Implements check: reads the settings file, exits Refused once reportFault has reported a fault,
 * and otherwise prints OK. A read failure returns whatever exit code readOrReport chose.
 */
#include "tools/cli/commands/Commands.h"

#include "tools/cli/Console.h"
#include "tools/cli/SettingsInput.h"

ExitCode runCheck(const CliOptions& options)
{
    const auto input = SettingsInput::readOrReport(options.file);
    if (const auto* code = std::get_if<ExitCode>(&input))
        return *code;
    if (SettingsInput::reportFault(options.file, std::get<SettingsInput::Image>(input)))
        return ExitCode::Refused;
    Console::out(QStringLiteral("OK"));
    return ExitCode::Success;
}
