// The engine's life cycle and the framed bootloader.
#include "pluginsupport/FWUpdate.h"

#include "pluginsupport/RS232Handler.h"

#include <algorithm>
#include <cstring>

using namespace bootloader;

CFWUpdate::CFWUpdate(const pluginsupport::FwUpdateProfile& profile) : profile_(profile) {}

// stop_ is set under pauseMutex_ so that a Pause in progress wakes at once rather than sleeping
// out its time, and the worker can then be joined.
CFWUpdate::~CFWUpdate() {
    {
        std::lock_guard<std::mutex> guard(pauseMutex_);
        stop_ = true;
    }
    pauseWake_.notify_all();
    Join();
}

void CFWUpdate::SetScrambleTable(const std::uint8_t* table, std::uint32_t length) {
    // Only the pointer is kept, so the table must stay valid until the transfer has ended; the
    // same holds for the image in SetImage.
    scrambleTable_ = table;
    scrambleLength_ = length;
}

void CFWUpdate::SetImage(const std::uint8_t* image, std::uint32_t length) {
    image_ = image;
    imageLength_ = length;
}

bool CFWUpdate::Start() {
    // Refused while a thread object is still joinable, including one that has finished but has not
    // been joined.
    if (thread_.joinable()) {
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        finished_ = false;
        progress_ = 0;
        resultId_ = 0;
    }
    thread_ = std::thread(&CFWUpdate::Run, this);
    return true;
}

void CFWUpdate::Join() {
    // Skipped on the worker itself, which cannot join its own thread.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

std::uint8_t CFWUpdate::GetProgress() {
    std::lock_guard<std::mutex> guard(lock_);
    return progress_;
}

bool CFWUpdate::IsFinished() {
    std::lock_guard<std::mutex> guard(lock_);
    return finished_;
}

std::uint32_t CFWUpdate::GetResult() {
    std::lock_guard<std::mutex> guard(lock_);
    // 0 until the transfer has finished.
    return finished_ ? resultId_ : 0;
}

void CFWUpdate::Finish(std::uint32_t resultId) {
    std::lock_guard<std::mutex> guard(lock_);
    resultId_ = resultId;
    finished_ = true;
    // Every finish reports progress 100, whatever the result.
    progress_ = 100;
}

void CFWUpdate::SetProgress(std::uint64_t sent, std::uint32_t total) {
    // With nothing sent yet, or no known total, progress stays as it was.
    if (total == 0 || sent == 0) {
        return;
    }
    // sent * 100 / total rounded half away from zero, in integers.
    const std::uint64_t percent = (sent * 200 + total) / (2 * std::uint64_t{total});
    std::lock_guard<std::mutex> guard(lock_);
    progress_ = static_cast<std::uint8_t>(std::min<std::uint64_t>(percent, 100));
}

bool CFWUpdate::Pause(std::uint32_t ms) {
    std::unique_lock<std::mutex> guard(pauseMutex_);
    // True when the full time has passed, false as soon as stop_ is set; callers treat false as an
    // order to stop.
    return !pauseWake_.wait_for(guard, std::chrono::milliseconds(ms),
                                [this] { return stop_.load(); });
}

bool CFWUpdate::InputsPresent() const {
    return image_ != nullptr && imageLength_ != 0 && parser_ != nullptr && port_ != nullptr;
}

bool CFWUpdate::LoadImage(std::uint32_t& total, std::uint32_t& start) {
    // Each failing step finishes with its own result id from the profile.
    if (!parser_->Init(image_, imageLength_)) {
        Finish(profile_.results.parserInit);
        return false;
    }
    if (!parser_->GetImageInfo(total, start)) {
        Finish(profile_.results.length);
        return false;
    }
    return true;
}

bool CFWUpdate::WriteBytes(const std::uint8_t* data, std::uint32_t count) {
    return port_->Write(data, count);
}

void CFWUpdate::Run() {
    if (!InputsPresent()) {
        Finish(profile_.results.parserInit);
        return;
    }
    // The port is this worker's for the whole transfer.
    std::lock_guard<decltype(port_->lock)> portGuard(port_->lock);
    if (kind_ == kFramed) {
        RunFramed();
    } else {
        RunLegacy();
    }
}

// Up to four reads, each for the bytes still missing; a read that brings nothing ends the
// collection after a short pause, and a failed read call ends it at once.
bool CFWUpdate::CollectReply() {
    std::uint32_t have = 0;
    for (int read = 0; read < 4 && have < kReplyLength; ++read) {
        const std::uint32_t asked = static_cast<std::uint32_t>(kReplyLength) - have;
        std::uint32_t got = asked;
        // Read takes the number wanted in got and returns what it delivered; a false return with
        // got unchanged counts as a failed call, while a false return with fewer bytes counts as a
        // short read.
        if (!port_->Read(reply_ + have, got) && got == asked) {
            return false; // the read call itself failed
        }
        have += got;
        // A read that brings no bytes ends the collection, and the reply is then incomplete unless
        // it was already whole.
        if (got == 0) {
            Pause(1);
            break;
        }
    }
    return have == kReplyLength;
}

bool CFWUpdate::SendFrame(const std::uint8_t* payload, std::uint32_t length, std::uint32_t waitMs,
                          bool probe) {
    // Rejects empty or oversized payloads before anything is copied into frame_.
    if (payload == nullptr || length == 0 || length > kMaxPayload) {
        return false;
    }
    std::memcpy(frame_, payload, length);
    // The two check bytes are taken over the payload only and follow it in the frame.
    const CheckBytes check = PlainCheckBytes(payload, length);
    frame_[length] = check.a;
    frame_[length + 1] = check.b;
    const std::uint32_t frameLength = length + 2;

    // A probe is tried once, and its caller repeats it; other frames get kFrameTries attempts.
    const int tries = probe ? 1 : kFrameTries;
    for (int attempt = 0; attempt < tries && !Stopping(); ++attempt) {
        const bool written = WriteBytes(frame_, frameLength);
        // The wait after the write is also the chance to stop: an interrupted pause ends the
        // exchange.
        if (!Pause(waitMs)) {
            return false;
        }
        // A failed write uses up this attempt and tries again.
        if (!written) {
            continue;
        }
        if (probe) {
            // Frame and answer of the probe are both four bytes: what comes back is either
            // the line's echo of the frame or the bootloader's answer itself.
            std::uint32_t got = frameLength;
            if (!port_->Read(echo_, got)) {
                return false;
            }
            if (std::memcmp(echo_, frame_, frameLength) != 0) {
                // Bytes that differ from the frame are taken as the answer and are not checked
                // further, and the echo is marked off for every later frame.
                echoOn_ = 0;
                return true;
            }
            echoOn_ = 1;
            std::uint32_t replyGot = kReplyLength;
            return port_->Read(reply_, replyGot);
        }
        if (echoOn_ != 0) {
            std::uint32_t got = frameLength;
            // With the echo on, the echo is read before each reply.
            if (!port_->Read(echo_, got) || std::memcmp(echo_, frame_, frameLength) != 0) {
                return false; // a damaged echo ends the exchange at once
            }
        }
        if (!CollectReply()) {
            continue;
        }
        const CheckBytes replyCheck = PlainCheckBytes(reply_, 2);
        // An answer counts only when it names this address, carries kAccepted, and its last two
        // bytes match the check over its first two; any other answer costs one attempt.
        if (reply_[0] == address_ && reply_[2] == replyCheck.a && reply_[3] == replyCheck.b &&
            reply_[1] == kAccepted) {
            return true;
        }
    }
    return false;
}

void CFWUpdate::RunFramed() {
    const auto& ids = profile_.results;
    // Every data byte is XORed with the table entry at its own index, so the table must cover a
    // full block.
    if (scrambleTable_ == nullptr || scrambleLength_ < kMaxBlock) {
        Finish(ids.parserInit);
        return;
    }
    std::uint32_t total = 0;
    std::uint32_t start = 0;
    if (!LoadImage(total, start)) {
        return;
    }
    using Clock = std::chrono::steady_clock;
    const std::uint8_t probe[2] = {address_, kCmdProbe};

    // Echo test, while the user switches the device off and on.
    const auto probeStart = Clock::now();
    // The probe is repeated until the device answers or kBootWindow has passed; a stop ends the
    // run without a result.
    while (!SendFrame(probe, 2, 1, true)) {
        if (Stopping()) {
            return;
        }
        if (Clock::now() - probeStart > kBootWindow) {
            Finish(ids.echoTest);
            return;
        }
    }
    const auto enterStart = Clock::now();
    // Then the same probe is sent with retries and a checked answer until the bootloader accepts
    // it.
    while (!SendFrame(probe, 2, 1, false)) {
        if (Stopping()) {
            return;
        }
        if (Clock::now() - enterStart > kBootWindow) {
            Finish(ids.enter);
            return;
        }
    }

    // Start address and total go out as their low 16 bits.
    const std::uint8_t startFrame[8] = {address_,
                                        kCmdStart,
                                        0x00,
                                        static_cast<std::uint8_t>(start >> 8),
                                        static_cast<std::uint8_t>(start),
                                        0x00,
                                        static_cast<std::uint8_t>(total >> 8),
                                        static_cast<std::uint8_t>(total)};
    if (!SendFrame(startFrame, sizeof startFrame, 2000, false)) {
        // After a stop the run ends without Finish, so IsFinished stays false and GetResult stays
        // 0.
        if (!Stopping()) {
            Finish(ids.start);
        }
        return;
    }

    CheckBytes sums;
    std::uint64_t sent = 0;
    std::uint8_t block[kMaxBlock];
    std::uint8_t payload[kMaxPayload];
    for (;;) {
        std::uint32_t count = kMaxBlock;
        std::uint32_t address = 0;
        // count goes in as the room in block and comes back as the block's length; false means no
        // more blocks.
        if (!parser_->GetNextBlock(block, count, address)) {
            break;
        }
        // The end sums are taken over the plain block, before it is scrambled.
        sums.AddComplement(block, count);
        payload[0] = address_;
        payload[1] = kCmdData;
        payload[2] = 0x00;
        payload[3] = static_cast<std::uint8_t>(address >> 8);
        payload[4] = static_cast<std::uint8_t>(address);
        // Only the low 8 bits of the count are sent.
        payload[5] = static_cast<std::uint8_t>(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            payload[6 + i] = static_cast<std::uint8_t>(block[i] ^ scrambleTable_[i]);
        }
        if (!SendFrame(payload, 6 + count, 5, false)) {
            if (!Stopping()) {
                Finish(ids.data);
            }
            return;
        }
        sent += count;
        SetProgress(sent, total);
    }
    // An image that could not be sent whole must not be finished on the device.
    if (sent == 0 || sent != total) {
        Finish(ids.data);
        return;
    }

    const std::uint8_t endFrame[4] = {address_, kCmdEnd, sums.a, sums.b};
    if (!SendFrame(endFrame, sizeof endFrame, 5, false)) {
        if (!Stopping()) {
            Finish(ids.end);
        }
        return;
    }
    const std::uint8_t exitFrame[2] = {address_, kCmdExit};
    // The exit frame decides between success and the exit result, unless a stop came first.
    const bool exited = SendFrame(exitFrame, sizeof exitFrame, 1, false);
    if (!Stopping()) {
        Finish(exited ? ids.success : ids.exit);
    }
}
