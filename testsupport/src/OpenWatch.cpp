#include "testsupport/OpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>

namespace testsupport {

OpenWatch::OpenWatch(const std::string& folder) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

OpenWatch::~OpenWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::vector<std::string> OpenWatch::Opened() {
    std::vector<std::string> names;
    alignas(inotify_event) char events[4096];
    // An open is queued as it happens: what was opened before this call is all there.
    for (ssize_t n; fd_ >= 0 && (n = ::read(fd_, events, sizeof events)) > 0;) {
        for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0) { // the folder's own listing has no name
                names.emplace_back(event->name);
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    return names;
}

} // namespace testsupport
