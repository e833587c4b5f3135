/*
 * Wakes a poll() through a non-blocking pipe: Wake() never blocks on a full pipe, where a wake is
 * already pending, and Clear() stops reading once the pipe is empty.
 */
#include "harness/wake_pipe.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace devsim {

WakePipe::WakePipe() {
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create the wake pipe");
    }
}

WakePipe::~WakePipe() {
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void WakePipe::Wake() {
    const char wake = 1;
    (void)!::write(fds_[1], &wake, 1);
}

void WakePipe::Clear() {
    char drain[16];
    while (::read(fds_[0], drain, sizeof drain) > 0) {
    }
}

} // namespace devsim
