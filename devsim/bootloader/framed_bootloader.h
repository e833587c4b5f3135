// A framed bootloader (reader or coin validator) on a pseudo-terminal: checks every frame
// (address, length, check bytes, order of commands, end sums), answers with the 4-byte
// acknowledgement, and rebuilds the image it was sent. Faults can refuse or damage the
// answers to chosen frames, keep the device silent, or let the line echo the host's bytes.
#pragma once

#include "bootloader/flash_image.h"
#include "harness/pty_device.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace devsim {

enum class ReplyFault {
    Refuse,       // status "0"
    BadCheckByte, // check byte B damaged
    WrongAddress, // another device address
    Silence,      // no answer
    Short,        // only the first two bytes
};

// A fault on the answers to frames of one command: from the `occurrence`-th frame with that
// command (1-based, counting every frame received, repetitions included) for `times` frames
// (-1: for good).
struct FrameFault {
    std::uint8_t command = 0;
    int occurrence = 1;
    int times = -1;
    ReplyFault fault = ReplyFault::Refuse;
};

struct FramedBootloaderOptions {
    std::uint8_t address = 0x80;
    bool silent = false;        // the device never answers
    int silentFrames = 0;       // the first n frames get no answer (device switched off)
    bool echoLine = false;      // the line returns every frame to the host before the answer
    int corruptEchoOfFrame = 0; // 1-based number of the frame whose echo is damaged
    std::vector<FrameFault> faults;
};

class FramedBootloaderSim {
public:
    FramedBootloaderSim(const PortsDirectory& ports, const std::string& comName,
                        FramedBootloaderOptions options = {});
    ~FramedBootloaderSim();
    FramedBootloaderSim(const FramedBootloaderSim&) = delete;
    FramedBootloaderSim& operator=(const FramedBootloaderSim&) = delete;

    void SetOptions(const FramedBootloaderOptions& options);
    PtyDevice& Device() { return device_; }

    // What the host sent.
    std::vector<std::uint8_t> FlashedImage(std::uint32_t* start = nullptr) const;
    bool Started() const;
    std::uint16_t StartAddress() const;
    std::uint16_t StartTotal() const;
    bool EndAccepted() const; // end frame with the right sums received
    bool Exited() const;      // exit frame accepted after a good end frame
    int FramesOf(std::uint8_t command) const;
    std::vector<std::uint8_t> EndSums() const; // A and B of the last end frame
    // Frames that broke the protocol (bad check bytes, unknown commands, wrong order...).
    std::vector<std::string> Errors() const;

private:
    void OnBytes(const std::uint8_t* data, std::size_t len);
    void HandleFrame(const std::vector<std::uint8_t>& frame);
    bool Process(const std::vector<std::uint8_t>& frame); // true: accept
    void Answer(std::uint8_t command, int occurrence, bool accepted, std::size_t frameLength);
    void Error(std::string text);

    PtyDevice device_;
    mutable std::mutex mutex_;
    FramedBootloaderOptions options_;
    std::vector<std::uint8_t> rx_;
    int framesReceived_ = 0;
    int commandCounts_[256] = {};
    FlashImage flash_;
    bool started_ = false;
    std::uint16_t startAddress_ = 0;
    std::uint16_t startTotal_ = 0;
    std::uint32_t bytesReceived_ = 0;
    std::uint8_t sumA_ = 0;
    std::uint8_t sumB_ = 0;
    std::vector<std::uint8_t> lastData_;
    std::vector<std::uint8_t> endSums_;
    bool endAccepted_ = false;
    bool exited_ = false;
    std::vector<std::string> errors_;
};

} // namespace devsim
