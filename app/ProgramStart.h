#pragma once

// What the window's program does first thing in main(), before it opens anything: descriptors 0
// to 2 opened on /dev/null where they are closed (StandardStreams), and SIGINT, SIGTERM and
// SIGHUP made to end the event loop once the application exists, so that main() returns and the
// window's destructors close the port and release its lock.
namespace ProgramStart {

void prepare();

} // namespace ProgramStart
