#pragma once

// Standard input, output and error open before anything else is: a program started with one of
// them closed would otherwise get its port or a file as that descriptor, and its messages would
// go into the display or the file.
namespace StandardStreams {

// Opens /dev/null as each of descriptors 0 to 2 that is closed. Ends the process (status 127)
// when even that fails, since nothing it opens after could be trusted to be what it meant.
void openMissing();

} // namespace StandardStreams
