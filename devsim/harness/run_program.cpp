/*
 * Runs a program with its standard output on a pipe and gathers all it writes. The parent reads
 * until end of file, then reaps the child, and only an exit status of 0 yields the text.
 */
#include "harness/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace devsim {

std::optional<std::string> RunProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) {
        return std::nullopt;
    }
    // Built before the fork: the child may only call async-signal-safe functions.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) {
        return std::nullopt;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp(args[0], args.data());
        // Reached only when execvp fails; status 127 is nonzero, so the parent returns nothing.
        _exit(127);
    }
    // The parent's write end must close before reading, or read() would never see end of file.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    char chunk[4096];
    for (;;) {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n > 0) {
            out.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

} // namespace devsim
