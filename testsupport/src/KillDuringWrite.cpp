/*
 * Forks a writer under a file-size limit, so that its first write past the limit kills it with
 * SIGKILL. Also lists the writer's temporary files by name, so a test can see what such a death
 * left behind.
 */
#include "testsupport/KillDuringWrite.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A write past the file-size limit raises SIGXFSZ in the writer, at the write itself.
void KillNow(int) {
    ::signal(SIGKILL, SIG_DFL);
    ::kill(::getpid(), SIGKILL);
}

} // namespace

bool KilledWhileWriting(const std::function<void()>& write, unsigned long bytes) {
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        ::signal(SIGXFSZ, KillNow);
        // Soft and hard limits are both set to `bytes`: writing past that size in any file raises
        // SIGXFSZ, which KillNow turns into SIGKILL.
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        write();
        ::_exit(0);
    }
    int status = 0;
    // Retries when a signal interrupts waitpid; any other failure gives false.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // Only a SIGKILL death counts; `_exit(0)` after `write` returns, or another signal, gives
    // false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

namespace {

bool HexDigits(std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// ".pantegra-", eight hex digits, "." and the target's name; with an empty target, that of any
// target.
bool IsTemporary(std::string_view name, std::string_view target) {
    constexpr std::string_view kMark = ".pantegra-";
    constexpr std::size_t kDigits = 8;
    // kMark has 10 characters, plus 8 digits and the dot, so kPrefix is 19. The name must be
    // longer than that, so the target part is never empty.
    constexpr std::size_t kPrefix = kMark.size() + kDigits + 1;
    if (name.size() <= kPrefix || !name.starts_with(kMark) || name[kPrefix - 1] != '.' ||
        !HexDigits(name.substr(kMark.size(), kDigits))) {
        return false;
    }
    return target.empty() || name.substr(kPrefix) == target;
}

std::vector<std::string> TemporariesMatching(const std::string& folder, const std::string& target) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be listed, or an error part way through, ends the loop with the names
    // found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsTemporary(name, target)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<std::string> TemporariesBeside(const std::string& target) {
    const std::filesystem::path path(target);
    return TemporariesMatching(path.parent_path().string(), path.filename().string());
}

std::vector<std::string> TemporariesIn(const std::string& folder) {
    return TemporariesMatching(folder, "");
}

} // namespace testsupport
