// Runs a device window's commands (a write, a clock setting, a device initialisation) one at
// a time on a thread of their own, so that the user-interface thread never waits on the wire.
// The window hands each command's result back to its own thread (through its CUiBridge).
// No Qt.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace pluginsupport {

class CCommandWorker {
public:
    CCommandWorker() = default;
    ~CCommandWorker(); // waits for a command still running
    CCommandWorker(const CCommandWorker&) = delete;
    CCommandWorker& operator=(const CCommandWorker&) = delete;

    // Starts `command` on the worker thread; false (and nothing started) while another
    // command is still running.
    bool Run(std::function<void()> command);
    // True from Run until the command has returned.
    bool Busy() const { return busy_; }
    // Waits until the command running (if any) has returned. Must not be called from it.
    void Join();

private:
    std::mutex lock_;
    std::atomic<bool> busy_{false};
    std::thread thread_;
};

} // namespace pluginsupport
