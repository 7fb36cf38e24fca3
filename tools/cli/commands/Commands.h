#pragma once

#include "tools/cli/CliOptions.h"
#include "tools/cli/ExitCode.h"

// One function a command, each in the file named after it. The commands that talk to displays
// run the event loop until every exchange has ended.
ExitCode runGet(const CliOptions& options);
ExitCode runPut(const CliOptions& options);
ExitCode runShow(const CliOptions& options);
ExitCode runCheck(const CliOptions& options);
ExitCode runDefaults(const CliOptions& options);
// A settings file from the factory defaults, a settings file or a JSON document, with the field
// options applied on top.
ExitCode runMake(const CliOptions& options);
// The fields in which two settings differ, each side a settings file or a display's current
// settings. Exits 0 when they are the same and 1 when they differ, as diff and cmp do.
ExitCode runDiff(const CliOptions& options);
// The simulated display on a pseudo-terminal, until SIGINT or SIGTERM.
ExitCode runSimulate(const CliOptions& options);
// The serial ports, and with --probe what answers on each.
ExitCode runPorts(const CliOptions& options);
// apply, once or with --watch.
ExitCode runApply(const CliOptions& options);
// Two lines, or a test pattern, on displays in their own command mode and character set.
ExitCode runSay(const CliOptions& options);
