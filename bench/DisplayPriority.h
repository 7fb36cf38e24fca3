#pragma once

// The simulated displays stand in for hardware, which keeps its own time whatever else the
// machine runs: across processes they run at real-time priority, and the programs this process
// starts at the ordinary one. Where that is not allowed, says so under the program's name.
void keepDisplaysOnTime(const char* program);
