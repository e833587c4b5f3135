#include "platform/shell_open.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace platform {
namespace {

// The opener's full path: as given when it holds a slash, else the first executable of
// that name in an absolute folder of PATH. An empty or relative entry would name the working
// folder, wherever the program was started or a file dialog left it, so it is skipped. Done
// before forking, where only async-signal-safe calls may follow.
std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string dir = dirs.substr(start, end - start);
        if (dir.starts_with('/')) {
            const std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

bool Fail(int err, std::string* error) {
    if (error != nullptr) {
        *error = std::strerror(err);
    }
    return false;
}

} // namespace

bool ShellOpen(const std::string& target, std::string* error, const std::string& opener,
               std::chrono::milliseconds settle) {
    const std::string program = FindProgram(opener);
    if (program.empty()) {
        return Fail(ENOENT, error);
    }
    std::string argument = target;
    char* argv[] = {const_cast<char*>(opener.c_str()), argument.data(), nullptr};

    // The grandchild runs the opener; the child exits at once (or once the opener has ended
    // or the settle time is over) so nothing is left to reap. A pipe closed on exec tells
    // whether the exec succeeded; the child adds the opener's failing exit status.
    const long settleMs = static_cast<long>(settle.count());
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return Fail(errno, error);
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return Fail(err, error);
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(program.c_str(), argv);
            const int err = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &err, sizeof err);
            ::_exit(127);
        }
        if (grandchild < 0) {
            const int err = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &err, sizeof err);
            ::_exit(0);
        }
        // Only async-signal-safe calls here: poll the opener's end, every 10 ms at first, then
        // less often for an opener that keeps running (a browser in the foreground).
        long tickMs = 10;
        for (long waited = 0; waited < settleMs; waited += tickMs) {
            int openerStatus = 0;
            const pid_t ended = ::waitpid(grandchild, &openerStatus, WNOHANG);
            if (ended == grandchild) {
                if (!WIFEXITED(openerStatus) || WEXITSTATUS(openerStatus) != 0) {
                    // Exit statuses travel as negative numbers, errno values as positive.
                    const int code = WIFEXITED(openerStatus) ? -WEXITSTATUS(openerStatus) : -128;
                    [[maybe_unused]] const ssize_t n = ::write(report[1], &code, sizeof code);
                }
                break;
            }
            if (waited >= 5000) {
                tickMs = 500;
            }
            const timespec tick{0, tickMs * 1000 * 1000};
            ::nanosleep(&tick, nullptr);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execError = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof execError)) {
        if (execError < 0) {
            if (error != nullptr) {
                *error = opener + " ended with status " + std::to_string(-execError);
            }
            return false;
        }
        return Fail(execError, error);
    }
    return true;
}

} // namespace platform
