/*
 * Simulates a byte-echo bootloader behind a pseudo-terminal as a state machine fed one byte at a
 * time. A sync byte opens each exchange and the next byte is a command. Unlock and
 * parameter-taking commands then consume further bytes before the machine returns to Idle. Answers
 * for a received chunk are gathered into one buffer and sent after the mutex is released. Execute
 * turns completed commands into block assembly, flash writes and pass counting, and a condition
 * variable lets callers wait for the unanswered exit command.
 */
#include "bootloader/legacy_bootloader.h"

#include "bootloader/bootloader_wire.h"

#include <algorithm>
#include <chrono>

namespace devsim {

using namespace bootwire;

namespace {

// Gives the number of parameter bytes that follow each command; commands not listed take none.
std::size_t ParameterCount(std::uint8_t command) {
    switch (command) {
    case kLegacyBlockStart:
        return 3;
    case kLegacyDataByte:
        return 1;
    default:
        return 0;
    }
}

bool Known(std::uint8_t command) {
    return command == kLegacyBlockStart || command == kLegacyDataByte ||
           command == kLegacyBlockEnd || command == kLegacyRestart || command == kLegacyFinish;
}

} // namespace

LegacyBootloaderSim::LegacyBootloaderSim(const PortsDirectory& ports, const std::string& comName,
                                         LegacyBootloaderOptions options)
    : device_(ports, comName), options_(options) {
    // All bytes of a chunk are processed under one lock and answered as a single buffer. In silent
    // mode the state machine still advances, but nothing is sent.
    device_.Start([this](PtyDevice& dev, const std::uint8_t* data, std::size_t len) {
        std::vector<std::uint8_t> out;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            for (std::size_t i = 0; i < len; ++i) {
                OnByte(data[i], out);
            }
            if (options_.silent) {
                out.clear();
            }
        }
        if (!out.empty()) {
            dev.Send(out);
        }
    });
}

LegacyBootloaderSim::~LegacyBootloaderSim() {
    device_.Stop();
}

void LegacyBootloaderSim::SetOptions(const LegacyBootloaderOptions& options) {
    std::lock_guard<std::mutex> guard(mutex_);
    options_ = options;
}

// True while the block being built is the configured failing one and the current pass is within
// the first failPasses. For example, failBlock 2 with failPasses 1 fails the second block of pass
// 1, but after one restart (pass 2) it succeeds.
bool LegacyBootloaderSim::BlockFails() const {
    return options_.failBlock != 0 && blocksDone_ + 1 == options_.failBlock &&
           pass_ <= options_.failPasses;
}

void LegacyBootloaderSim::OnByte(std::uint8_t byte, std::vector<std::uint8_t>& out) {
    switch (state_) {
    case State::Idle:
        // The sync byte is echoed; any other byte while idle is logged and dropped.
        if (byte == kLegacySync) {
            out.push_back(kLegacySync);
            state_ = State::Command;
        } else {
            errors_.push_back("byte outside an exchange");
        }
        return;
    case State::Command:
        command_ = byte;
        params_.clear();
        // Unlock is taken even when the device is already unlocked, and it is answered with the
        // configured byte. Only when that byte equals the handshake length does the machine wait
        // for the handshake; otherwise it goes back to Idle, where the following bytes are read as
        // new exchanges.
        if (byte == kLegacyUnlock) {
            ++unlockAttempts_;
            out.push_back(static_cast<std::uint8_t>(options_.unlockAnswer));
            expected_ = kLegacyHandshake.size();
            state_ = options_.unlockAnswer == static_cast<int>(expected_) ? State::Handshake
                                                                          : State::Idle;
            return;
        }
        // Exit is neither echoed nor gated by the lock. It counts only after a finish, and the
        // notify wakes WaitExited.
        if (byte == kLegacyExit) {
            exited_ = finished_;
            exitSeen_.notify_all();
            state_ = State::Idle;
            return;
        }
        if (!unlocked_ || !Known(byte)) {
            errors_.push_back(unlocked_ ? "unknown command" : "command while locked");
            state_ = State::Idle;
            return;
        }
        // A refused finish is answered with the complement of the command byte, and finished_
        // stays false.
        if (byte == kLegacyFinish && options_.refuseFinish) {
            out.push_back(static_cast<std::uint8_t>(~byte));
            state_ = State::Idle;
            return;
        }
        out.push_back(byte);
        expected_ = ParameterCount(byte);
        if (expected_ == 0) {
            Execute(byte);
            state_ = State::Idle;
        } else {
            state_ = State::Params;
        }
        return;
    case State::Handshake:
        params_.push_back(byte);
        if (params_.size() == expected_) {
            // The handshake bytes must match kLegacyHandshake exactly. A wrong handshake leaves
            // the device locked, even if an earlier unlock had succeeded.
            unlocked_ = std::equal(params_.begin(), params_.end(), kLegacyHandshake.begin());
            if (unlocked_) {
                pass_ = 1;
                blocksDone_ = 0;
            } else {
                errors_.push_back("wrong handshake");
            }
            state_ = State::Idle;
        }
        return;
    case State::Params:
        params_.push_back(byte);
        // During a failing block every parameter byte is echoed inverted and the command does not
        // run, so its data never reaches blockData_.
        out.push_back(BlockFails() ? static_cast<std::uint8_t>(~byte) : byte);
        if (params_.size() == expected_) {
            if (!BlockFails()) {
                Execute(command_);
            }
            state_ = State::Idle;
        }
        return;
    }
}

void LegacyBootloaderSim::Execute(std::uint8_t command) {
    // Only commands that actually ran are counted; echoed but failed ones are not.
    ++executed_[command];
    switch (command) {
    case kLegacyBlockStart:
        blockAddress_ = static_cast<std::uint16_t>(params_[0] << 8 | params_[1]);
        // Block start carries a big-endian address and the first data byte. Every data byte is
        // unmasked with kLegacyDataMask before it is kept.
        blockData_ = {static_cast<std::uint8_t>(params_[2] ^ kLegacyDataMask)};
        break;
    case kLegacyDataByte:
        blockData_.push_back(static_cast<std::uint8_t>(params_[0] ^ kLegacyDataMask));
        break;
    case kLegacyBlockEnd:
        // Block end writes the gathered bytes at the block address and advances blocksDone_, which
        // BlockFails reads.
        flash_.Write(blockAddress_, blockData_.data(), blockData_.size());
        blockData_.clear();
        ++blocksDone_;
        break;
    case kLegacyRestart:
        // Restart begins a new pass and discards any half-built block; blocks already written stay
        // in flash.
        ++pass_;
        blocksDone_ = 0;
        blockData_.clear();
        break;
    case kLegacyFinish:
        finished_ = true;
        break;
    default:
        break;
    }
}

std::vector<std::uint8_t> LegacyBootloaderSim::FlashedImage(std::uint32_t* start) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return flash_.Contents(start);
}

bool LegacyBootloaderSim::Unlocked() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return unlocked_;
}

int LegacyBootloaderSim::Passes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return pass_;
}

int LegacyBootloaderSim::UnlockAttempts() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return unlockAttempts_;
}

int LegacyBootloaderSim::Executed(std::uint8_t command) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return executed_[command];
}

bool LegacyBootloaderSim::Finished() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return finished_;
}

bool LegacyBootloaderSim::Exited() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return exited_;
}

bool LegacyBootloaderSim::WaitExited(std::uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> guard(mutex_);
    // The predicate returns at once if exit was already seen and guards against spurious wakeups.
    // A false result means the timeout ran out first.
    return exitSeen_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                              [this] { return exited_; });
}

std::vector<std::string> LegacyBootloaderSim::Errors() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return errors_;
}

} // namespace devsim
