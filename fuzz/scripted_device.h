// A device on a pseudo-terminal whose answers a fuzz input scripts, so the program's reply
// handling is driven through the real serial layer. One per fuzz program: its COM port is
// linked in a private ports folder that $PANTEGRA_PORTS points at.
#pragma once

#include "harness/pty_device.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <termios.h>

namespace fuzzing {

class ScriptedDevice {
public:
    // Given every byte the program has written in this run, returns what to send now.
    using Script = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>;

    explicit ScriptedDevice(const std::string& comName) : device_(ports_, comName) {
        device_.Start([this](devsim::PtyDevice& dev, const std::uint8_t* data, std::size_t len) {
            std::unique_lock<std::mutex> lock(mutex_);
            written_.insert(written_.end(), data, data + len);
            const std::vector<std::uint8_t> answer =
                script_ ? script_(written_) : std::vector<std::uint8_t>{};
            if (!answer.empty()) {
                dev.SendRaw(answer.data(), answer.size());
            }
            handled_ += len;
            done_.notify_all();
        });
    }

    // Starts a run with `script`.
    void Begin(Script script) {
        std::lock_guard<std::mutex> lock(mutex_);
        script_ = std::move(script);
        written_.clear();
        handled_ = 0;
        device_.ClearTranscript();
    }

    // Ends a run: waits until every byte the program wrote has been answered, then drops what
    // the program left unread, so the next run starts on a quiet line.
    void End() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait_for(lock, std::chrono::seconds(5),
                       [&] { return handled_ >= device_.HostBytes().size(); });
        script_ = nullptr;
        // On a pseudo-terminal, flushing the master's output empties the program's input.
        ::tcflush(device_.MasterFd(), TCOFLUSH);
        ::tcflush(device_.MasterFd(), TCIFLUSH);
    }

private:
    devsim::PortsDirectory ports_;
    devsim::PtyDevice device_;
    std::mutex mutex_;
    std::condition_variable done_;
    Script script_;
    std::vector<std::uint8_t> written_;
    std::size_t handled_ = 0;
};

} // namespace fuzzing
