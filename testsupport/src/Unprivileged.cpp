/*
 * Runs a probe callable without root rights and returns its text. A process that is not root runs
 * it directly. As root, it forks a child that drops its groups, group and user to kUnprivilegedId,
 * runs the probe and writes the text to a pipe. The parent reads to end of file, reaps the child
 * and maps its exit code: 2 (rights not dropped) or a failed pipe, fork or wait gives nothing; any
 * other failure gives a fixed text.
 */
#include "testsupport/Unprivileged.h"

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Writes all of `text` to `fd`; false when the pipe refused it.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A short write leaves the rest for the next pass; EINTR retries, while 0 or another error
        // gives up.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::optional<std::string> AsUnprivileged(const std::function<std::string()>& probe) {
    if (::geteuid() != 0) {
        return probe();
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(fds[0]);
        // The groups first: once the user is not root it may not change them.
        if (::setgroups(0, nullptr) != 0 ||
            ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
            ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
            ::geteuid() == 0) {
            ::_exit(2);
        }
        ::_exit(WriteAll(fds[1], probe()) ? 0 : 3);
    }
    ::close(fds[1]);
    // The parent reads to end of file before waiting, so output larger than the pipe's buffer
    // cannot block the child.
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) {
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "(the probe did not finish)"; // reads as no text a test expects
    }
    return text;
}

} // namespace testsupport
