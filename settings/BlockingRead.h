#pragma once

#include <cstddef>
#include <sys/types.h>

// read(2) as a blocking read behaves, on any descriptor: interrupted reads are taken again, and a
// stream handed over in non-blocking mode is waited for. -1 with errno set on a real failure.
ssize_t blockingRead(int descriptor, void* buffer, std::size_t size);
