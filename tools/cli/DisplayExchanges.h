#pragma once

#include "tools/cli/CliOptions.h"
#include "tools/cli/ExitCode.h"
#include "tools/cli/PortExchange.h"

#include "link/StopSignals.h"
#include "settings/SettingsImage.h"

#include <memory>
#include <variant>
#include <vector>

// What the commands that talk to displays share: the stop signals, waiting for every exchange,
// and the file that put and apply write.
namespace DisplayExchanges {

// Installed before any port is opened, so that it has its descriptors whatever the ports take.
void installStopSignals(StopSignals& stopSignals);

// Runs the event loop until every exchange has ended. A stop signal ends every exchange still
// under way (PortExchange::open), so that each port is closed and its lock released before the
// program ends by that signal (StopSignals::endAsStopped in main).
void waitUntilFinished(const std::vector<std::unique_ptr<PortExchange>>& exchanges);

// One exchange for each port of options, in the order given, at its speed and time-out.
std::vector<std::unique_ptr<PortExchange>> exchangesFor(const CliOptions& options);

// What put and apply write: the FILE of options, once the ports are each named only once and the
// file passes every check; otherwise the status to end with, its message already printed.
std::variant<SettingsImage, ExitCode> imageForDisplays(const CliOptions& options);

} // namespace DisplayExchanges
