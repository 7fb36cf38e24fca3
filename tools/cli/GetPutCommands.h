#pragma once

#include "tools/cli/CliOptions.h"
#include "tools/cli/ExitCode.h"

#include "settings/SettingsImage.h"

#include <variant>

// The commands that talk to displays. Both run the event loop until every exchange has ended.
ExitCode runGet(const CliOptions& options);
ExitCode runPut(const CliOptions& options);

// What put and apply write: the FILE of options, once the ports are each named only once and the
// file passes every check; otherwise the status to end with, its message already printed.
std::variant<SettingsImage, ExitCode> imageForDisplays(const CliOptions& options);
