#include "harness/quiet_watch.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <vector>

namespace devsim {

struct QuietWatch::Entry {
    std::string folder;
    bool waiting = false;
    std::vector<pollfd> fds; // what it waits on, while waiting
};

namespace {

// Every enrolled device thread of the process. A waiting thread takes this lock before it
// touches anything it was woken for, so what QuietBehind sees under the lock stays true
// while it looks.
struct Registry {
    std::mutex mutex;
    std::condition_variable someoneWaits;
    std::list<QuietWatch::Entry*> entries;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

bool InFolder(const std::string& folder, const std::string& root) {
    return folder.compare(0, root.size(), root) == 0 &&
           (folder.size() == root.size() || folder[root.size()] == '/');
}

} // namespace

QuietWatch::~QuietWatch() {
    Leave();
}

void QuietWatch::Enrol(const std::string& folder) {
    Leave();
    auto* entry = new Entry{folder, false, {}};
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.entries.push_back(entry);
    entry_ = entry;
}

void QuietWatch::Leave() {
    if (entry_ == nullptr) {
        return;
    }
    Registry& r = TheRegistry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.entries.remove(entry_);
    }
    delete entry_;
    entry_ = nullptr;
}

int QuietWatch::Wait(pollfd* fds, nfds_t count) {
    if (entry_ == nullptr) {
        return ::poll(fds, count, -1);
    }
    Registry& r = TheRegistry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        entry_->waiting = true;
        entry_->fds.assign(fds, fds + count);
    }
    r.someoneWaits.notify_all();
    const int result = ::poll(fds, count, -1);
    std::lock_guard<std::mutex> lock(r.mutex);
    entry_->waiting = false;
    return result;
}

bool QuietBehind(const std::string& folder, int line) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<pollfd> look;
    for (const QuietWatch::Entry* e : r.entries) {
        if (!InFolder(e->folder, folder)) {
            continue;
        }
        if (!e->waiting) {
            return false;
        }
        for (const pollfd& p : e->fds) {
            look.push_back({p.fd, POLLIN, 0});
        }
    }
    if (line >= 0) {
        look.push_back({line, POLLIN, 0});
    }
    // A hang-up or a line closed under a waiting thread wakes it as bytes do.
    return ::poll(look.data(), nfds_t(look.size()), 0) == 0;
}

void AwaitSomeDeviceWaiting(int ms) {
    Registry& r = TheRegistry();
    std::unique_lock<std::mutex> lock(r.mutex);
    r.someoneWaits.wait_for(lock, std::chrono::milliseconds(ms));
}

bool AwaitQuietBehind(const std::string& folder, int limitMs) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!QuietBehind(folder, -1)) {
        if (std::chrono::steady_clock::now() >= limit) {
            return false;
        }
        // A thread that stops waiting without ever waiting again (at work on a long reply, or
        // waiting for room on a line) wakes nobody: look again now and then.
        AwaitSomeDeviceWaiting(5);
    }
    return true;
}

} // namespace devsim
