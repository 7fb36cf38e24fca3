#pragma once

// What the window's program does first thing in main(), before it opens anything: descriptors 0
// to 2 opened on /dev/null where they are closed (StandardStreams), and SIGINT, SIGTERM and
// SIGHUP made to end the event loop once the application exists, so that main() returns and the
// window's destructors close the port and release its lock.
namespace ProgramStart {

void prepare();

// Qt paints large areas on threads of a shared pool, which otherwise stay for half a minute after
// each paint: they end a second after the last one instead.
void limitIdleThreads();

} // namespace ProgramStart
