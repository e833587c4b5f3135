// A page's own device command (a button that talks to the device): the window's device lock
// taken on the user-interface thread, the exchanges on the page's worker, the result shown on
// the user-interface thread before the lock is given back. "Error executing Command" on failure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace pluginsupport {
class CCommandWorker;
}

namespace qv4hd {

class CQV7Page;

class CPageCommand {
public:
    CPageCommand();
    ~CPageCommand(); // waits for a command still running
    CPageCommand(const CPageCommand&) = delete;
    CPageCommand& operator=(const CPageCommand&) = delete;

    // Runs `exchange` (session) on the worker; `shown` runs on the page's thread with its
    // result (true) while the lock is still held. Nothing runs without a window or while a
    // command is busy.
    void Run(CQV7Page& page, std::function<bool(std::uint8_t session)> exchange,
             std::function<void()> shown);
    bool Busy() const;
    void Join();

private:
    std::unique_ptr<pluginsupport::CCommandWorker> worker_;
};

} // namespace qv4hd
