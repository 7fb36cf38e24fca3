#pragma once

#include "tools/cli/CliOptions.h"
#include "tools/cli/ExitCode.h"

// lumetra-cli apply, once or with --watch.
ExitCode runApply(const CliOptions& options);
