// The legacy byte-echo bootloader: every exchange starts with a synchronising zero byte, the
// command byte is echoed, and every parameter byte is echoed before the next is sent.
#include "pluginsupport/FWUpdate.h"

#include "pluginsupport/RS232Handler.h"

#include <algorithm>

using namespace bootloader;

bool CFWUpdate::ReadByte(std::uint8_t& byte) {
    std::uint32_t got = 1;
    return port_->Read(&byte, got) && got == 1;
}

// One attempt. `final` is set when the outcome must not be retried.
bool CFWUpdate::LegacyAttempt(std::uint8_t command, std::uint32_t count, const std::uint8_t* params,
                              int& synced, int& answered, bool& final) {
    final = false;
    std::uint8_t byte = 0;
    const std::uint8_t sync = kLegacySync;
    if (!WriteBytes(&sync, 1) || !ReadByte(byte) || byte != kLegacySync) {
        return false;
    }
    ++synced;
    if (!WriteBytes(&command, 1)) {
        return false;
    }
    if (command == kLegacyExit) {
        return true; // not answered
    }
    if (!ReadByte(byte)) {
        return false;
    }
    if (command == kLegacyUnlock) {
        // Answered with the parameter count; the parameters then go out in one write.
        final = true;
        return byte == count && WriteBytes(params, count);
    }
    ++answered;
    if (byte != command) {
        return false;
    }
    // Every parameter byte is sent, even after one was not echoed.
    bool allEchoed = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t echo = 0;
        if (!WriteBytes(params + i, 1) || !ReadByte(echo) || echo != params[i]) {
            allEchoed = false;
        }
    }
    return allEchoed;
}

bool CFWUpdate::LegacyCommand(std::uint8_t command, std::uint32_t count,
                              const std::uint8_t* params) {
    if (count != 0 && params == nullptr) {
        return false;
    }
    // A failure repeats while its stage has been reached fewer than five times: the
    // synchronisation counts attempts started, the command byte counts synchronised
    // attempts, the parameters count attempts whose command was answered.
    int started = 0;
    int synced = 0;
    int answered = 0;
    for (;;) {
        if (Stopping()) {
            return false;
        }
        ++started;
        const int syncedBefore = synced;
        const int answeredBefore = answered;
        bool final = false;
        if (LegacyAttempt(command, count, params, synced, answered, final)) {
            return true;
        }
        if (final) {
            return false;
        }
        int reached = started; // failed at the synchronisation
        if (answered != answeredBefore) {
            reached = answered;
        } else if (synced != syncedBefore) {
            reached = synced;
        }
        if (reached >= kLegacyPasses) {
            return false;
        }
    }
}

CFWUpdate::PassOutcome CFWUpdate::LegacyPass(std::uint32_t total) {
    std::uint8_t block[kMaxBlock];
    std::uint64_t sent = 0;
    for (;;) {
        std::uint32_t count = kMaxBlock;
        std::uint32_t address = 0;
        if (!parser_->GetNextBlock(block, count, address)) {
            break;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            block[i] = static_cast<std::uint8_t>(block[i] ^ kLegacyDataXor);
        }
        const std::uint8_t head[3] = {static_cast<std::uint8_t>(address >> 8),
                                      static_cast<std::uint8_t>(address), block[0]};
        bool ok = LegacyCommand(kLegacyBlockStart, 3, head);
        for (std::uint32_t i = 1; ok && i < count; ++i) {
            ok = LegacyCommand(kLegacyDataByte, 1, block + i);
        }
        ok = ok && LegacyCommand(kLegacyBlockEnd, 0, nullptr);
        if (Stopping()) {
            return PassOutcome::Stopped;
        }
        if (!ok) {
            return PassOutcome::DeviceFailed;
        }
        sent += count;
        SetProgress(sent, total);
        if (!Pause(70)) {
            return PassOutcome::Stopped;
        }
    }
    // An image that could not be sent whole must not be finished on the device.
    return sent != 0 && sent == total ? PassOutcome::Done : PassOutcome::ImageIncomplete;
}

void CFWUpdate::RunLegacy() {
    const auto& ids = profile_.results;
    std::uint32_t total = 0;
    std::uint32_t start = 0;
    if (!LoadImage(total, start)) {
        return;
    }
    if (!LegacyCommand(kLegacyUnlock, static_cast<std::uint32_t>(kLegacyHandshake.size()),
                       kLegacyHandshake.data())) {
        if (!Stopping()) {
            Finish(ids.enter);
        }
        return;
    }
    for (int pass = 1;; ++pass) {
        if (!Pause(250)) {
            return;
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            progress_ = 0;
        }
        const PassOutcome outcome = LegacyPass(total);
        if (outcome == PassOutcome::Stopped) {
            return;
        }
        if (outcome == PassOutcome::Done) {
            break;
        }
        if (outcome == PassOutcome::ImageIncomplete || pass >= kLegacyPasses) {
            Finish(ids.data);
            return;
        }
        LegacyCommand(kLegacyRestart, 0, nullptr); // its outcome is not checked
        if (!LoadImage(total, start)) {
            return;
        }
    }
    if (!LegacyCommand(kLegacyFinish, 0, nullptr)) {
        if (!Stopping()) {
            Finish(ids.end);
        }
        return;
    }
    const bool exited = LegacyCommand(kLegacyExit, 0, nullptr);
    if (!Stopping()) {
        Finish(exited ? ids.success : ids.exit);
    }
}
