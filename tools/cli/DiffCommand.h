#pragma once

#include "tools/cli/CliOptions.h"
#include "tools/cli/ExitCode.h"

// diff: the fields in which two settings differ, each side a settings file or a display's current
// settings. Exits 0 when they are the same and 1 when they differ, as diff and cmp do.
ExitCode runDiff(const CliOptions& options);
