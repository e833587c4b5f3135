// The firmware-transfer engine: walks a decrypted S-record image with a parser and sends it
// to a bootloader over an open serial port in a worker thread, while a progress dialog polls
// GetProgress, IsFinished and GetResult.
//
// Two bootloaders: the framed one (kind 1: address, command, parameters and two check bytes;
// a 4-byte acknowledgement for each frame) and the legacy byte-echo one (any other kind).
//
// The worker holds the port's lock from its first byte to its last, so the caller must not
// hold that lock while the update runs. The destructor stops the worker at its next pause
// or exchange and joins it; the port, parser and image must outlive the engine.
#pragma once

#include "pluginsupport/BootloaderProtocol.h"
#include "pluginsupport/FwParser.h"
#include "pluginsupport/FwUpdateProfile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class CRS232Handler;

class CFWUpdate {
public:
    static constexpr std::uint8_t kFramed = 1;
    static constexpr std::uint8_t kLegacy = 0;
    // How long the echo test and the entering of the framed bootloader may go on.
    static constexpr std::chrono::seconds kBootWindow{10};
    static constexpr int kFrameTries = 6;
    static constexpr int kLegacyPasses = 5;

    explicit CFWUpdate(const pluginsupport::FwUpdateProfile& profile);
    virtual ~CFWUpdate();
    CFWUpdate(const CFWUpdate&) = delete;
    CFWUpdate& operator=(const CFWUpdate&) = delete;

    // Set before Start; the engine owns none of these.
    void SetKind(std::uint8_t kind) { kind_ = kind; }
    void SetAddress(std::uint8_t address) { address_ = address; }
    void SetSerialHandler(CRS232Handler* port) { port_ = port; }
    void SetScrambleTable(const std::uint8_t* table, std::uint32_t length);
    void SetImage(const std::uint8_t* image, std::uint32_t length);
    void SetParser(CFwParser* parser) { parser_ = parser; }

    std::uint8_t Kind() const { return kind_; }
    const pluginsupport::FwUpdateProfile& Profile() const { return profile_; }

    // Starts the worker; false when it was started before (an engine runs once).
    bool Start();
    std::uint8_t GetProgress();
    bool IsFinished();
    // The result id once the worker has finished, else 0.
    std::uint32_t GetResult();
    // Waits for the worker to end.
    void Join();

    // One framed exchange: sends the payload with its check bytes, waits `waitMs`, reads the
    // acknowledgement; up to six tries. With `probe` it runs the echo test instead (one try:
    // true when anything answered, and it notes whether the line echoes).
    bool SendFrame(const std::uint8_t* payload, std::uint32_t length, std::uint32_t waitMs,
                   bool probe);
    // One legacy exchange with its retries.
    bool LegacyCommand(std::uint8_t command, std::uint32_t count, const std::uint8_t* params);

    bool EchoOn() const { return echoOn_ != 0; }

private:
    enum class PassOutcome { Done, DeviceFailed, ImageIncomplete, Stopped };

    void Run();
    void RunFramed();
    void RunLegacy();
    PassOutcome LegacyPass(std::uint32_t total);
    bool InputsPresent() const;
    // Starts the parser on the image and asks for its size and start address; on failure
    // finishes with the result that says which step failed.
    bool LoadImage(std::uint32_t& total, std::uint32_t& start);
    void Finish(std::uint32_t resultId);
    void SetProgress(std::uint64_t sent, std::uint32_t total);
    // Sleeps, or returns early (false) once the engine is being destroyed.
    bool Pause(std::uint32_t ms);
    bool Stopping() const { return stop_.load(); }
    bool CollectReply();
    bool LegacyAttempt(std::uint8_t command, std::uint32_t count, const std::uint8_t* params,
                       int& synced, int& answered, bool& final);
    bool ReadByte(std::uint8_t& byte);
    bool WriteBytes(const std::uint8_t* data, std::uint32_t count);

    const pluginsupport::FwUpdateProfile profile_;
    std::uint8_t kind_ = kFramed;
    std::uint8_t address_ = bootloader::kAddress;
    CRS232Handler* port_ = nullptr;
    CFwParser* parser_ = nullptr;
    const std::uint8_t* scrambleTable_ = nullptr;
    std::uint32_t scrambleLength_ = 0;
    const std::uint8_t* image_ = nullptr;
    std::uint32_t imageLength_ = 0;
    std::int32_t echoOn_ = 0; // used by the worker only

    std::mutex lock_; // guards progress_, finished_ and resultId_
    std::uint8_t progress_ = 0;
    bool finished_ = false;
    std::uint32_t resultId_ = 0;

    std::atomic<bool> stop_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseWake_;
    std::thread thread_;

    // Frame buffers of this engine.
    std::uint8_t frame_[bootloader::kMaxFrame] = {};
    std::uint8_t echo_[bootloader::kMaxFrame] = {};
    std::uint8_t reply_[bootloader::kReplyLength] = {};
};
