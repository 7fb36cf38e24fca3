#pragma once

#include <QtGlobal>

// The resident set of a process in KiB, as /proc reports it (VmRSS); -1 when it cannot be read.
// pid 0 is this process.
qint64 residentKiB(qint64 pid = 0);
