// A legacy byte-echo bootloader on a pseudo-terminal: answers the synchronising zero byte,
// the unlock handshake with its parameter count, echoes commands and parameter bytes, and
// rebuilds the image from the blocks it was sent. Faults can fail a chosen block in the first
// passes, answer the unlock wrongly, refuse the finish command or keep the device silent.
#pragma once

#include "bootloader/flash_image.h"
#include "harness/pty_device.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace devsim {

struct LegacyBootloaderOptions {
    bool silent = false;       // answers nothing at all
    int unlockAnswer = 4;      // the byte answering the unlock command
    int failBlock = 0;         // 1-based block of a pass whose data bytes are not echoed...
    int failPasses = 0;        // ...in this many first passes
    bool refuseFinish = false; // the finish command is not echoed
};

class LegacyBootloaderSim {
public:
    LegacyBootloaderSim(const PortsDirectory& ports, const std::string& comName,
                        LegacyBootloaderOptions options = {});
    ~LegacyBootloaderSim();
    LegacyBootloaderSim(const LegacyBootloaderSim&) = delete;
    LegacyBootloaderSim& operator=(const LegacyBootloaderSim&) = delete;

    void SetOptions(const LegacyBootloaderOptions& options);
    PtyDevice& Device() { return device_; }

    std::vector<std::uint8_t> FlashedImage(std::uint32_t* start = nullptr) const;
    bool Unlocked() const;
    int Passes() const; // passes begun (1 after the unlock, one more per restart)
    int UnlockAttempts() const;
    int Executed(std::uint8_t command) const; // commands carried out (echoed whole)
    bool Finished() const;                    // finish command received
    bool Exited() const;                      // exit command received after the finish command
    // The exit command is not answered, so the host may be done before it is seen here.
    bool WaitExited(std::uint32_t timeoutMs) const;
    std::vector<std::string> Errors() const;

private:
    enum class State { Idle, Command, Handshake, Params };

    void OnByte(std::uint8_t byte, std::vector<std::uint8_t>& out);
    void Execute(std::uint8_t command);
    bool BlockFails() const;

    PtyDevice device_;
    mutable std::mutex mutex_;
    mutable std::condition_variable exitSeen_;
    LegacyBootloaderOptions options_;
    State state_ = State::Idle;
    std::uint8_t command_ = 0;
    std::vector<std::uint8_t> params_;
    std::size_t expected_ = 0;
    bool unlocked_ = false;
    int unlockAttempts_ = 0;
    int executed_[256] = {};
    int pass_ = 0;
    int blocksDone_ = 0; // blocks completed in the current pass
    std::uint16_t blockAddress_ = 0;
    std::vector<std::uint8_t> blockData_;
    FlashImage flash_;
    bool finished_ = false;
    bool exited_ = false;
    std::vector<std::string> errors_;
};

} // namespace devsim
