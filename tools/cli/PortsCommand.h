#pragma once

#include "tools/cli/CliOptions.h"
#include "tools/cli/ExitCode.h"

// lumetra-cli ports: the serial ports, and with --probe what answers on each.
ExitCode runPorts(const CliOptions& options);
