// Knows which device threads wait for input and which are at work, so that a line can wait
// until the devices behind it have said all they will say about what they were sent. A device
// thread enrols before it starts and waits for input only through Wait(); whatever it does
// outside Wait() (handling bytes, pausing, pacing a reply) counts as work.
#pragma once

#include <string>

#include <poll.h>

namespace devsim {

class QuietWatch {
public:
    QuietWatch() = default;
    ~QuietWatch(); // leaves, if still enrolled
    QuietWatch(const QuietWatch&) = delete;
    QuietWatch& operator=(const QuietWatch&) = delete;

    // Counts the thread about to start as one of the devices in `folder` (a ports folder), at
    // work until it first waits.
    void Enrol(const std::string& folder);
    // After the thread has ended.
    void Leave();

    // poll() on `fds` without a time-out, counted as waiting while it blocks. Not enrolled, a
    // plain poll().
    int Wait(pollfd* fds, nfds_t count);

    struct Entry; // what the process-wide list knows of the thread

private:
    Entry* entry_ = nullptr;
};

// True when every device thread enrolled in `folder` or a folder below it waits in Wait() with
// nothing to read on what it waits for, and `line` (when not -1) has nothing to read either:
// nothing is under way behind, and nothing will be until something new reaches them.
bool QuietBehind(const std::string& folder, int line);

// Waits until a device thread starts waiting, or at most `ms` milliseconds (for a device that
// waits for room on a line only the caller drains).
void AwaitSomeDeviceWaiting(int ms);

// Waits until QuietBehind(folder, -1) holds: every device in `folder` and below has taken all it
// was sent, and all it said about it is on its way to the reader. False when that has not come
// within `limitMs` (devices a host keeps busy, or a thread that hangs).
bool AwaitQuietBehind(const std::string& folder, int limitMs);

} // namespace devsim
