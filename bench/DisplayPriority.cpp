/*
 * Asks SCHED_FIFO priority 10 for this process; SCHED_RESET_ON_FORK gives child processes the
 * normal policy, and a refusal is only reported through perror.
 */
#include "DisplayPriority.h"

#include <cstdio>
#include <sched.h>
#include <string>

void keepDisplaysOnTime(const char* program)
{
    sched_param priority{};
    priority.sched_priority = 10;
    if (::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &priority) != 0)
        std::perror((std::string(program) + ": the simulated displays keep the ordinary priority").c_str());
}
