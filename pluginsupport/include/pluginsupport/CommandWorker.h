// Runs a device window's commands (a write, a clock setting, a device initialisation) one at
// a time on a thread of its own, so that the user-interface thread never waits on the wire.
// The window hands each command's result back to its own thread (through its CUiBridge).
// No Qt.
//
// One thread serves every command of the worker: it is started at the first Run and ends with
// the worker, so no thread is created or joined per command.
//
// A command usually posts its result to the user-interface thread as its last step, and the
// handler there calls Join before it starts the next command. Join then waits only for the
// rest of that command's return: the command object (and what it captured) is destroyed and
// the worker marked idle, a few instructions with no wire, no lock of the caller's and no
// thread ending. When Join returns the command and its captures are gone, so a caller may
// free what they used.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pluginsupport {

class CCommandWorker {
public:
    CCommandWorker() = default;
    // Waits for a command still running, then ends the thread. Must not run on the worker's
    // own thread (from a command).
    ~CCommandWorker();
    CCommandWorker(const CCommandWorker&) = delete;
    CCommandWorker& operator=(const CCommandWorker&) = delete;

    // Starts `command` on the worker thread; false (and nothing started) while another
    // command is still running.
    bool Run(std::function<void()> command);
    // True from Run until the command has returned and been destroyed.
    bool Busy() const;
    // Waits until the command running (if any) has returned and been destroyed. Any number of
    // threads may wait at once; no lock is held while waiting. Called from the command itself
    // it returns at once (the command cannot wait for its own end).
    void Join();

private:
    void Serve();

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::function<void()> next_; // handed from Run to the thread
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace pluginsupport
