/*
 * Sends one settings image to each display port given and prints one result line per port. The
 * image is checked first, then each exchange that opens starts its download while the event loop
 * waits for all of them. A done handler prints results strictly in port order, holding back a
 * finished port until every port before it is finished. The exit code is the largest code any
 * printed port reported.
 */
#include "tools/cli/commands/Commands.h"

#include "tools/cli/Console.h"
#include "tools/cli/DisplayExchanges.h"
#include "tools/cli/PortNames.h"

#include <algorithm>
#include <random>

using namespace DisplayExchanges;

ExitCode runPut(const CliOptions& options)
{
    const auto checked = imageForDisplays(options);
    if (const auto* code = std::get_if<ExitCode>(&checked))
        return *code;
    const auto& image = std::get<SettingsImage>(checked);

    StopSignals stopSignals;
    installStopSignals(stopSignals);
    const std::vector<std::unique_ptr<PortExchange>> exchanges = exchangesFor(options);

    // Lines go out in the order the ports were given, each as soon as those before it are known.
    std::size_t printed = 0;
    ExitCode worst = ExitCode::Success;
    const auto printReady = [&] {
        while (printed < exchanges.size() && exchanges[printed]->finished()) {
            const PortExchange::Result& result = exchanges[printed]->result();
            const QString& device = options.ports[static_cast<qsizetype>(printed)];
            Console::out(QStringLiteral("%1: %2").arg(device, PortNames::withoutDevice(result.text, device)));
            worst = std::max(worst, result.code);
            ++printed;
        }
    };
    for (const auto& exchange : exchanges)
        QObject::connect(exchange.get(), &PortExchange::done, exchange.get(), printReady);

    // Each download is given its own value drawn from the random device.
    std::random_device entropy;
    for (const auto& exchange : exchanges)
        if (exchange->open())
            exchange->startDownload(image, entropy(), options.verify);
    waitUntilFinished(exchanges);
    // Prints whatever the done handlers had not yet printed once every exchange has finished.
    printReady();
    return worst;
}
