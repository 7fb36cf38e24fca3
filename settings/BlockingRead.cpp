/*
 * Retries read(2) until it returns data, end of file or a failure other than EINTR or EAGAIN,
 * blocking in poll after EAGAIN.
 */
#include "settings/BlockingRead.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

ssize_t blockingRead(int descriptor, void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, size);
        if (got >= 0 || (errno != EINTR && errno != EAGAIN))
            return got;
        if (errno == EAGAIN) {
            pollfd ready{descriptor, POLLIN, 0};
            ::poll(&ready, 1, -1);
        }
    }
}
