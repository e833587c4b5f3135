// The clone transfers' exchanges with the device: what runs on a worker while the window holds
// the device lock. Copying a validator into a file, reading what the receiving validator says
// about itself, and writing a checked clone file into it. The questions to the user come
// between the two steps of Clone From File, on the window's thread. No Qt.
#pragma once

#include "files/CloneFile.h"
#include "model/UnitGuard.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qv4hd {

// Bytes counted by the progress bar for one whole transfer.
inline constexpr unsigned kCloneProgressRange = 4888;

// Called on the worker with the bytes just transferred.
using CloneProgress = std::function<void(unsigned count)>;

struct CloneSource {
    std::uint8_t session = 0;
    std::uint8_t modelClass = 0;
};

// Reads the whole configuration of the device into a clone file at `path`, written whole (an
// older file of that name stays as it was on any failure). Returns the message to show: 145
// on success, else 141, 143 or 144.
std::uint32_t CloneToFile(const CloneSource& source, const std::string& path,
                          const CloneProgress& progress);

// The receiving device's facts that the file is checked against.
struct CloneReceiver {
    ChannelRecord reference63;
    ChannelRecord reference64;
    std::uint8_t readableBlocks = 0;
    std::uint8_t bytesPerBlock = 0;
    std::uint8_t firstBlock = 0;
    CloneRevision revision{};
    CloneProduct product{};
    std::uint8_t channelType = 0;

    std::size_t ConfigurationLength() const;
};

// What the clone dialog leaves for the reset the Clone command sends after it.
struct CloneOutcome {
    // The validator the last Clone From File was for (the one it found on the line as the
    // user gave it); none when no Clone From File found one.
    std::optional<std::uint32_t> lastUnit;
    // The last Clone From File was stopped because another validator, or none, was on the
    // line: the dialog said so.
    bool lastRefused = false;
};

// Reads the receiver's facts; false when any exchange fails (message 141).
bool ReadCloneReceiver(std::uint8_t session, CloneReceiver& receiver);

// The questions a file asks before it is written, in the order they are asked.
struct CloneQuestions {
    bool otherChannelType = false; // 254
    bool otherFirmware = false;    // 159
    bool otherProduct = false;     // 160
    bool otherLength = false;      // 162
};
CloneQuestions QuestionsFor(const DecodedClone& file, const CloneReceiver& receiver);

// Writes a checked file into the receiver: configuration blocks (whole blocks of the file's
// configuration, up to the receiver's last readable block), the rescaled channels 1..62, the
// database version, the coin identifiers and the programming date. Returns the message to
// show (161, 234, 235, 141), 0 when all went through. Under `unit` (may be null) every
// exchange is sent only while the guard admits it: once it refuses, nothing more is sent.
std::uint32_t WriteCloneFile(std::uint8_t session, std::uint16_t baseYear, const DecodedClone& file,
                             const CloneReceiver& receiver, const CloneProgress& progress,
                             CUnitGuard* unit = nullptr);

} // namespace qv4hd
