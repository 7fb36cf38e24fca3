/*
 * Gathers the steps that the display commands share. They install the stop signals, where a
 * failure is reported but does not end the program, and build one PortExchange per port. They run
 * an event loop until every exchange says it has finished. They also load and check the settings
 * file to be written, returning either the image or the exit code to end with, with its message
 * already printed.
 */
#include "tools/cli/DisplayExchanges.h"

#include "tools/cli/Console.h"
#include "tools/cli/PortNames.h"
#include "tools/cli/SettingsInput.h"

#include <QEventLoop>

#include <algorithm>

namespace DisplayExchanges {

void installStopSignals(StopSignals& stopSignals)
{
    QString error;
    if (!stopSignals.install(&error))
        Console::error(error);
}

void waitUntilFinished(const std::vector<std::unique_ptr<PortExchange>>& exchanges)
{
    QEventLoop loop;
    const auto allFinished = [&exchanges] {
        // Polled afresh at each done, so the order in which exchanges finish does not matter.
        return std::all_of(exchanges.begin(), exchanges.end(), [](const auto& e) { return e->finished(); });
    };
    for (const auto& exchange : exchanges)
        QObject::connect(exchange.get(), &PortExchange::done, &loop, [&] {
            if (allFinished())
                loop.quit();
        });
    // Without this check, exchanges that had all finished before the loop started would leave exec
    // waiting for a done signal that has already been sent.
    if (!allFinished())
        loop.exec();
}

std::vector<std::unique_ptr<PortExchange>> exchangesFor(const CliOptions& options)
{
    std::vector<std::unique_ptr<PortExchange>> exchanges;
    for (const QString& name : options.ports)
        exchanges.push_back(
            std::make_unique<PortExchange>(name, options.baud, std::chrono::milliseconds(options.timeoutMs)));
    return exchanges;
}

std::variant<SettingsImage, ExitCode> imageForDisplays(const CliOptions& options)
{
    // Checked before the file is read, so a repeated port ends as a usage error without touching
    // the file.
    if (const std::optional<QString> twice = PortNames::duplicate(options.ports)) {
        Console::error(QStringLiteral("the display on %1 is named more than once").arg(*twice));
        return ExitCode::UsageError;
    }
    const auto input = SettingsInput::readOrReport(options.file);
    if (const auto* code = std::get_if<ExitCode>(&input))
        return *code;
    const auto& loaded = std::get<SettingsInput::Image>(input);
    // When reportFault returns true, the command ends with Refused before any port is opened.
    if (SettingsInput::reportFault(options.file, loaded))
        return ExitCode::Refused;
    return loaded.image;
}

} // namespace DisplayExchanges
