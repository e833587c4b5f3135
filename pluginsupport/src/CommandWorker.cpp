#include "pluginsupport/CommandWorker.h"

#include <utility>

namespace pluginsupport {

CCommandWorker::~CCommandWorker() {
    Join();
}

bool CCommandWorker::Run(std::function<void()> command) {
    std::lock_guard hold(lock_);
    if (busy_) {
        return false;
    }
    if (thread_.joinable()) {
        thread_.join(); // the last command has returned; its thread is ending
    }
    busy_ = true;
    thread_ = std::thread([this, command = std::move(command)] {
        command();
        busy_ = false;
    });
    return true;
}

void CCommandWorker::Join() {
    std::lock_guard hold(lock_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace pluginsupport
