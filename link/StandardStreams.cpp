#include "link/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void StandardStreams::openMissing()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is this one, those below it being open by now.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened != descriptor)
            ::_exit(127);
    }
}
