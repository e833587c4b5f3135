/*
 * Helpers for devices that relay a simulator's pseudo-terminal: opening it raw, writing with a
 * bounded wait, draining it, and a relay loop that waits on the line and a wake pipe and hands
 * events to callbacks. RelayLine asks for the current line again on every turn, so a line switched
 * by another thread is taken up once a wake-up ends the wait. WaitForLine looks at the wake pipe
 * first, so a wake-up wins over bytes that are ready at the same time.
 */
#include "harness/line_io.h"

#include "harness/quiet_watch.h"
#include "harness/wake_pipe.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace devsim {

int OpenRawLine(const std::string& path) {
    // Non-blocking, so a drain ends once the line is empty and a write that finds no room falls
    // through to the bounded poll in WriteOrDrop.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    termios t{};
    // When the settings cannot be read, the descriptor is still returned, just not made raw.
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

void WriteOrDrop(int fd, const std::uint8_t* data, std::size_t len) {
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd, data + done, len - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{fd, POLLOUT, 0};
            // A timeout (0) or a poll error ends the write; the bytes not yet written are dropped
            // without any report.
            if (::poll(&p, 1, 100) <= 0) {
                return;
            }
        }
    }
}

bool DropAndCheckQuiet(int line, const std::string& folder) {
    if (line >= 0) {
        std::uint8_t buffer[4096];
        // Stops at the first read that returns 0 or -1; on this non-blocking line, an empty line
        // gives -1.
        while (::read(line, buffer, sizeof buffer) > 0) {
        }
    }
    return QuietBehind(folder, line);
}

LineEvent WaitForLine(QuietWatch& watch, WakePipe& wake, int line) {
    pollfd fds[2] = {{wake.ReadFd(), POLLIN, 0}, {line, POLLIN, 0}};
    // With line -1 only the wake pipe is watched. EINTR counts as a wake-up, so the relay loops
    // and asks for the line again.
    if (watch.Wait(fds, line >= 0 ? 2 : 1) < 0) {
        return errno == EINTR ? LineEvent::Woken : LineEvent::Failed;
    }
    if ((fds[0].revents & POLLIN) != 0) {
        wake.Clear();
        return LineEvent::Woken;
    }
    if (line >= 0 && (fds[1].revents & POLLIN) != 0) {
        return LineEvent::Readable;
    }
    // A hang-up is reported only when no bytes are readable, so bytes already buffered are passed
    // on before it.
    if (line >= 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return LineEvent::HungUp;
    }
    // Any other revents leads the loop to wait again.
    return LineEvent::Woken;
}

void RelayLine(QuietWatch& watch, WakePipe& wake,
               const std::function<std::optional<int>()>& currentLine,
               const std::function<void(int line)>& readable,
               const std::function<void(int line)>& hungUp) {
    for (;;) {
        const std::optional<int> line = currentLine();
        if (!line) {
            return;
        }
        switch (WaitForLine(watch, wake, *line)) {
        case LineEvent::Failed:
            return;
        case LineEvent::Readable:
            readable(*line);
            break;
        case LineEvent::HungUp:
            hungUp(*line);
            break;
        case LineEvent::Woken:
            break;
        }
    }
}

} // namespace devsim
