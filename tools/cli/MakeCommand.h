#pragma once

#include "tools/cli/CliOptions.h"
#include "tools/cli/ExitCode.h"

// make: a settings file from the factory defaults, a settings file or a JSON document, with the
// field options applied on top.
ExitCode runMake(const CliOptions& options);
